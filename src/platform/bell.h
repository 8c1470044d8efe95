#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QUrl>

class QMediaPlayer;

// The bell of the kitchen and order displays: one short sound, started without waiting.
class Bell : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void ring() = 0;
};

// What the "bell" module provides: a player of one sound through Qt Multimedia.
class BellPlayer {
public:
    virtual ~BellPlayer() = default;
    virtual void ring() = 0;
    virtual QMediaPlayer* player() const = 0;
};

// The module's entry "pos_bell_player": a new player of the sound; it logs its own failures.
using BellPlayerEntry = BellPlayer*(const QUrl& sound);

// Plays "sounds/bell.mp3" of the assets through Qt Multimedia. The player is made on the first
// ring (loading the "bell" module) and kept; a ring while the sound still plays starts it again
// from the beginning, so quick changes give one clear bell each rather than a pile of
// overlapping ones. Without a sound device, a decoder or the module the bell stays silent and
// says why once in the log.
class MediaBell final : public Bell {
    Q_OBJECT
public:
    static inline const QUrl defaultSound {QStringLiteral("qrc:/assets/sounds/bell.mp3")};

    explicit MediaBell(QUrl sound = defaultSound, QObject* parent = nullptr);
    ~MediaBell() override;

    void ring() override;

    // Null until the first ring, and without the module.
    QMediaPlayer* player() const;

private:
    QUrl m_sound;
    std::unique_ptr<BellPlayer> m_player;
    bool m_tried = false;
};

// Counts the rings instead of playing them.
class CountingBell final : public Bell {
    Q_OBJECT
public:
    using Bell::Bell;

    void ring() override { ++m_rings; }
    int rings() const { return m_rings; }

private:
    int m_rings = 0;
};
