#pragma once

#include <QWidget>

#include "constants/app_theme.h"

// Gives a widget one of the theme's text styles; the application style sheet sizes it, so a
// theme or language change restyles it without the widget doing anything.
inline void setTextStyle(QWidget* widget, TextStyle style)
{
    widget->setProperty("textStyle", QString::fromLatin1(textStyleSpec(style).name));
}
