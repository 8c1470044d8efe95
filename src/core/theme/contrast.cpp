/*
 * Computes the contrast ratio of two colours from their relative luminance and picks white or
 * black text for a background by that ratio.
 */
#include "core/theme/contrast.h"

#include <algorithm>
#include <cmath>

double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& color) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
            + 0.0722 * channel(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // White against black gives (1 + 0.05) / (0 + 0.05) = 21; two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& background)
{
    const QColor light(Qt::white);
    // Black, not a softer grey: with black one of the two always reaches 4.5:1.
    const QColor dark(Qt::black);
    return contrastRatio(light, background) >= contrastRatio(dark, background) ? light : dark;
}
