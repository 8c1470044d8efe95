#pragma once

#include <QColor>

// Colours that carry a meaning of their own, whatever the theme.
namespace AppColors {

inline const QColor bannerBackground {0x30, 0x30, 0x30};
inline const QColor bannerSuccess {0x81, 0xC7, 0x84};
inline const QColor bannerError {0xE5, 0x73, 0x73};
inline const QColor offlineBand {0xEF, 0x9A, 0x9A};
inline const QColor onlineBand {0xA5, 0xD6, 0xA7};
// Material blue 500, the accent of the shared controls.
inline const QColor blue {0x21, 0x96, 0xF3};
// Material blue 700, 800 and 200: the fill of blue buttons under white text, and blue text on
// light and on dark backgrounds; blue 500 is too light for either.
inline const QColor blueButton {0x19, 0x76, 0xD2};
inline const QColor darkBlue {0x15, 0x65, 0xC0};
inline const QColor lightBlue {0x90, 0xCA, 0xF9};
// Material red 700, the fill of the red buttons.
inline const QColor redButton {0xD3, 0x2F, 0x2F};
// Material green 800 and red 800: done and still open on the kitchen and order displays; white
// text reads on both.
inline const QColor green {0x2E, 0x7D, 0x32};
inline const QColor red {0xC6, 0x28, 0x28};
// Material orange accent 200.
inline const QColor orangeAccent {0xFF, 0xAB, 0x40};
inline const QColor lightFocus = QColor::fromRgba(0x1F000000);
inline const QColor darkFocus = QColor::fromRgba(0x1FFFFFFF);

} // namespace AppColors
