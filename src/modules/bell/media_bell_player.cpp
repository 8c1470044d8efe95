// The "bell" module: the bell's sound played through Qt Multimedia.

#include <memory>

#include <QAudioOutput>
#include <QDebug>
#include <QMediaPlayer>

#include "platform/bell.h"

namespace {

class MediaBellPlayer final : public BellPlayer {
public:
    explicit MediaBellPlayer(QUrl sound) : m_sound(std::move(sound)) { }

    // The player goes before its audio output.
    ~MediaBellPlayer() override
    {
        // The media backend's own threads still call into a player whose pipeline is running
        // while it is destroyed: stop it and drop its source first, which takes the pipeline
        // down.
        if (m_player) {
            m_player->stop();
            m_player->setSource(QUrl());
        }
        m_player.reset();
    }

    void ring() override
    {
        if (!m_player)
            makePlayer();
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->setPosition(0);
        else
            m_player->play();
    }

    QMediaPlayer* player() const override { return m_player.get(); }

private:
    void makePlayer()
    {
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
        QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
            [this](QMediaPlayer::Error, const QString& text) {
                if (m_warned)
                    return;
                m_warned = true;
                qWarning().noquote() << "The bell cannot play:" << text;
            });
        m_player->setSource(m_sound);
    }

    QUrl m_sound;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    bool m_warned = false;
};

} // namespace

extern "C" Q_DECL_EXPORT BellPlayer* pos_bell_player(const QUrl& sound)
{
    return new MediaBellPlayer(sound);
}
