#include "platform/bell.h"

#include <QAudioOutput>
#include <QDebug>
#include <QMediaPlayer>

MediaBell::MediaBell(QUrl sound, QObject* parent) : Bell(parent), m_sound(std::move(sound))
{ }

// The player goes before its audio output.
MediaBell::~MediaBell()
{
    // The media backend's own threads still call into a player whose pipeline is running
    // while it is destroyed: stop it and drop its source first, which takes the pipeline down.
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    m_player.reset();
}

void MediaBell::ring()
{
    if (!m_player)
        makePlayer();
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->setPosition(0);
    else
        m_player->play();
}

void MediaBell::makePlayer()
{
    m_output = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error, const QString& text) {
            if (m_warned)
                return;
            m_warned = true;
            qWarning().noquote() << "The bell cannot play:" << text;
        });
    m_player->setSource(m_sound);
}
