#pragma once

#include <QColor>

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);
// White or black, whichever reads better on the background; always at least 4.5:1.
QColor readableOn(const QColor& background);
