#pragma once

#include <QLabel>
#include <QString>

#include "core/theme/text_styles.h"

// A label that shows its text exactly as given: names, notes and messages from the back end may
// hold "<" or "&", which a rich-text label would read as markup. The alignment is horizontal;
// the text is always centred vertically.
QLabel* plainLabel(
    const QString& text, QWidget* parent = nullptr, Qt::Alignment alignment = Qt::AlignLeft);
// The same in one of the theme's text styles.
QLabel* plainLabel(const QString& text, TextStyle style, QWidget* parent = nullptr);
