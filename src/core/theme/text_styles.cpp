/*
 * A table of each text style's name, pixel size and weight, indexed by TextStyle.
 */
#include "core/theme/text_styles.h"

namespace {

constexpr TextStyleSpec textStyles[] = {
    {"displayLarge", 24, 700},
    {"displayMedium", 20, 700},
    {"displaySmall", 16, 600},
    {"headlineLarge", 24, 700},
    {"headlineMedium", 20, 700},
    {"headlineSmall", 16, 700},
    {"titleLarge", 16, 700},
    {"titleMedium", 16, 500},
    {"titleSmall", 14, 500},
    {"bodyLarge", 16, 400},
    {"bodyMedium", 14, 400},
    {"bodySmall", 12, 400},
    {"labelLarge", 14, 600},
    {"labelSmall", 12, 500},
};

} // namespace

TextStyleSpec textStyleSpec(TextStyle style)
{
    // Indexes by the enum's value: rows must stay in TextStyle's order, one per value.
    return textStyles[static_cast<int>(style)];
}

std::span<const TextStyleSpec> textStyleSpecs()
{
    return textStyles;
}
