/*
 * Checks that MediaBell creates its media player lazily on the first ring and reuses it on later
 * rings. The bundled sound must either load with a plausible length or fail for a reason other
 * than its format.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMediaPlayer>

#include "platform/bell.h"
#include "support/await.h"

namespace {

// True once the player has an error or has loaded, buffered or finished the media. waitUntil polls
// this, so the test doesn't depend on how long decoding takes.
bool settled(const QMediaPlayer& player)
{
    const auto status = player.mediaStatus();
    return player.error() != QMediaPlayer::NoError || status == QMediaPlayer::LoadedMedia
        || status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::EndOfMedia;
}

} // namespace

// The shipped bell decodes and plays; on a machine without a sound device the player says so
// and the program goes on.
TEST(MediaBellTest, RingsTheShippedSoundWithOnePlayerOrFailsQuietly)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/assets/sounds/bell.mp3")));
    MediaBell bell;
    EXPECT_EQ(bell.player(), nullptr) << "no player before the first ring";

    bell.ring();
    QMediaPlayer* player = bell.player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return settled(*player); }));
    if (player->error() == QMediaPlayer::NoError) {
        // Duration is in milliseconds, so the sound must last between one and three seconds.
        EXPECT_GT(player->duration(), 1000) << "the sound is about a second and a half";
        EXPECT_LT(player->duration(), 3000);
    } else {
        // Any failure is accepted except a format error, which would mean the shipped file itself
        // can't be decoded.
        EXPECT_NE(player->error(), QMediaPlayer::FormatError)
            << player->errorString().toStdString();
    }

    bell.ring();
    EXPECT_EQ(bell.player(), player) << "later rings reuse the player";
}
