#include "utils/helpers.h"

#include <cmath>

#include <QRegularExpression>

#include "core/json/json.h"
#include "domain/entities/currency.h"

namespace helpers {

namespace {

QString formatPattern(double value, bool grouping)
{
    const bool negative = value < 0;
    value = std::fabs(value);
    double integral = std::trunc(value);
    // The fraction in hundredths, as double arithmetic gives it, rounded half away from zero.
    double hundredths = std::round((value - integral) * 100.0);
    if (hundredths >= 100.0) {
        integral += 1.0;
        hundredths = 0.0;
    }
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

QString formatNumber(std::optional<double> amount)
{
    return formatPattern(amount.value_or(0.0), true);
}

QString formatNumberWithoutComma(std::optional<double> number)
{
    return number ? formatPattern(*number, false) : QString();
}

QString getAmountWithCurrency(std::optional<double> amount, const Currency* currency)
{
    const QString number = formatNumber(amount);
    const QString symbol = currency && currency->symbol ? *currency->symbol : QString();
    if (currency && currency->position == QStringLiteral("after"))
        return number + symbol;
    return symbol + number;
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(\s*(Z|z|[+-]\d\d(?::?\d\d)?)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    const int millis = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(hour, minute, second, millis);
    if (!time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time);
    int offsetSeconds = 0;
    if (zone != QStringLiteral("Z") && zone != QStringLiteral("z")) {
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        offsetSeconds = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offsetSeconds = -offsetSeconds;
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QString getFormattedDateTime(const std::optional<QString>& value)
{
    if (!value)
        return QString();
    const std::optional<QDateTime> parsed = parseDateTime(*value);
    return parsed ? getFormattedDateTime(*parsed) : *value;
}

QString getFormattedDateTime(const QDateTime& value)
{
    return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

std::optional<QString> getFormattedDate(const std::optional<QDateTime>& value)
{
    if (!value)
        return std::nullopt;
    return value->toString(QStringLiteral("yyyy-MM-dd"));
}

QString getStandardFormattedDateTime(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 convertToInteger(const std::optional<QString>& text)
{
    return json::parseWholeNumber(json::toStd(text.value_or(QStringLiteral("0")))).value_or(0);
}

double convertToDouble(const std::optional<QString>& text)
{
    return json::parseDecimal(json::toStd(text.value_or(QStringLiteral("0")))).value_or(0.0);
}

} // namespace helpers
