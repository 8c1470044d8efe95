#pragma once

#include <span>

// The text styles of the theme. Widgets name theirs through setTextStyle (core/widgets), and
// the application style sheet gives each its size and weight.
enum class TextStyle {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelSmall,
};

struct TextStyleSpec {
    const char* name;
    int pixelSize;
    int weight;
};

TextStyleSpec textStyleSpec(TextStyle style);
// Every style's pixel size and weight, in the order of TextStyle.
std::span<const TextStyleSpec> textStyleSpecs();
