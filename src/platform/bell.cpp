/*
 * Rings through a player made by the optional "bell" module, looked up on the first ring only; if
 * no player comes of it, every later ring does nothing.
 */
#include "platform/bell.h"

#include "core/modules/optional_module.h"

MediaBell::MediaBell(QUrl sound, QObject* parent) : Bell(parent), m_sound(std::move(sound))
{ }

MediaBell::~MediaBell() = default;

void MediaBell::ring()
{
    if (!m_tried) {
        m_tried = true;
        if (auto* entry = optional_module::function<BellPlayerEntry>("bell", "pos_bell_player"))
            m_player.reset(entry(m_sound));
    }
    if (m_player)
        m_player->ring();
}

QMediaPlayer* MediaBell::player() const
{
    return m_player ? m_player->player() : nullptr;
}
