#pragma once

#include <QString>
#include <QWidget>

#include "core/theme/text_styles.h"

// Gives a widget one of the theme's text styles; the application style sheet sizes it, so a
// theme or language change restyles it without the widget doing anything.
inline void setTextStyle(QWidget* widget, TextStyle style)
{
    widget->setProperty("textStyle", QString::fromLatin1(textStyleSpec(style).name));
}

// A text from the back end as a button shows it: "&" is kept as it is instead of marking the
// next letter as the button's shortcut.
inline QString buttonText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}
