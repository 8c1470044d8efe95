#pragma once

#include <optional>

#include <QString>

// The reading and writing of the numbers typed into forms, without any widget, so that a store
// reading a typed text takes it the same way (the number field itself is in form_parts.h).
namespace FormParts {

// The largest number a price, cost or quantity field takes: well inside what a double holds to
// the cent, and sent without an exponent.
inline constexpr double largestFieldNumber = 999'999'999'999.0;

// What a number field takes beyond digits: a leading minus (a sale line taken back) and a
// decimal point (everything but a whole count).
struct NumberRules {
    bool negative = false;
    bool decimals = true;
};

// The one reading of a typed number: digits with at most one decimal point, grouping commas
// only between groups of three digits before it ("1,234.5"), a leading minus where the rules
// allow one; blanks around it are ignored. None for an empty text and for a text that is not
// such a number ("1.2.3", "1,2", ".", "-"), never 0.
std::optional<double> readNumber(const QString& text, NumberRules rules = {});

// The text a number field starts from: the shortest decimal that reads back as the same value,
// never in exponent form ("0.0012", "2.456", "5"); empty for no value. An untouched field so
// saves exactly the stored number.
QString numberText(std::optional<double> value);

} // namespace FormParts
