#include "core/format/numbers.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace helpers {

namespace {

// The whole part and the hundredths of an amount's size: the fraction in hundredths, as double
// arithmetic gives it, rounded half away from zero.
std::pair<double, double> centsOf(double size)
{
    double integral = std::trunc(size);
    double hundredths = std::round((size - integral) * 100.0);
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
    const double size = integral + hundredths / 100.0;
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
