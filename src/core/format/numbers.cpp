#include "core/format/numbers.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace helpers {

namespace {

// The whole part and the hundredths of an amount's size, rounded half away from zero on its
// decimal value: the amount is first written to six decimals, which hides the error of its binary
// form (4.675 is held as 4.67499999...), so 4.675 gives 4.68 however it was computed.
std::pair<double, double> centsOf(double size)
{
    char text[48];
    const auto written = std::to_chars(text, text + sizeof text, size, std::chars_format::fixed, 6);
    const std::string_view digits(text, written.ptr - text);
    const std::size_t point = digits.find('.');
    double integral = 0;
    if (written.ec != std::errc() || point == std::string_view::npos
        || std::from_chars(digits.data(), digits.data() + point, integral).ec != std::errc()) {
        // Too large for cents to matter in the text: the binary value as it is.
        integral = std::trunc(size);
        return {integral, std::round((size - integral) * 100.0)};
    }
    const std::string_view fraction = digits.substr(point + 1);
    double hundredths = (fraction[0] - '0') * 10 + (fraction[1] - '0');
    if (fraction[2] >= '5')
        hundredths += 1;
    if (hundredths >= 100.0) {
        integral += 1.0;
        hundredths = 0.0;
    }
    return {integral, hundredths};
}

QString formatPattern(double value, bool grouping)
{
    const bool negative = value < 0;
    value = std::fabs(value);
    const auto [integral, hundredths] = centsOf(value);
    QString digits = QString::number(integral, 'f', 0);
    if (grouping) {
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char(','));
    }
    QString text = digits;
    const int fraction = int(hundredths);
    if (fraction != 0) {
        QString fractionText = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (fractionText.endsWith(QLatin1Char('0')))
            fractionText.chop(1);
        text += QLatin1Char('.') + fractionText;
    }
    if (negative && (integral != 0.0 || fraction != 0))
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

double roundToCents(double amount)
{
    if (!std::isfinite(amount))
        return amount;
    const auto [integral, hundredths] = centsOf(std::fabs(amount));
    // Divided once, so the result is the double nearest the amount in cents (11 + 0.39 is not).
    const double size = (integral * 100.0 + hundredths) / 100.0;
    return amount < 0 ? -size : size;
}

QString formatNumber(std::optional<double> amount)
{
    return formatPattern(amount.value_or(0.0), true);
}

QString formatNumberWithoutComma(std::optional<double> number)
{
    return number ? formatPattern(*number, false) : QString();
}

QString plainDouble(std::optional<double> number)
{
    if (!number)
        return {};
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *number);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace helpers
