#pragma once

#include <QColor>
#include <QIcon>

// The few line icons of the sign-in and staff screens, drawn from small vector shapes in the
// colour the theme asks for.
enum class AppIcon { person, lock, phone, email, chat, refresh, logout, add, close };

QIcon appIcon(AppIcon icon, const QColor& color);
