#include "core/format/dates.h"

#include <cstring>

#include <QRegularExpression>

namespace helpers {

namespace {

// The two forms the back end writes, "2024-05-01T10:00:00.000000Z" and "2024-05-01 10:00:00",
// read by hand: a download formats thousands of them. A blank or "T" between date and time, a
// fraction of any length after "." and a final "Z" are taken in any combination; every other
// text is left to the general pattern.
struct CommonStamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millis = 0;
    bool utc = false;
};

// A character of the text as a code unit (UTF-16, or a UTF-8 byte: the forms read here are
// ASCII).
char16_t unitAt(QStringView text, qsizetype at)
{
    return text[at].unicode();
}

char16_t unitAt(std::string_view text, qsizetype at)
{
    return char16_t(static_cast<unsigned char>(text[size_t(at)]));
}

template <class Text> std::optional<CommonStamp> readCommonStamp(Text text)
{
    const qsizetype size = qsizetype(text.size());
    const auto at = [text](qsizetype i) { return unitAt(text, i); };
    if (size < 19 || at(4) != u'-' || at(7) != u'-' || (at(10) != u'T' && at(10) != u' ')
        || at(13) != u':' || at(16) != u':')
        return std::nullopt;
    const auto digit = [text](qsizetype i) {
        const char16_t c = unitAt(text, i);
        return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
    };
    bool digits = true;
    const auto number = [&](qsizetype from, int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const int d = digit(from + i);
            digits = digits && d >= 0;
            value = value * 10 + d;
        }
        return value;
    };
    CommonStamp stamp;
    stamp.year = number(0, 4);
    stamp.month = number(5, 2);
    stamp.day = number(8, 2);
    stamp.hour = number(11, 2);
    stamp.minute = number(14, 2);
    stamp.second = number(17, 2);
    if (!digits)
        return std::nullopt;
    qsizetype next = 19;
    if (next < size && at(next) == u'.') {
        ++next;
        int count = 0;
        for (; next < size && digit(next) >= 0; ++next, ++count) {
            if (count < 3)
                stamp.millis = stamp.millis * 10 + digit(next);
        }
        if (count == 0)
            return std::nullopt;
        // Milliseconds from the first three digits, a shorter fraction padded with zeros.
        for (; count < 3; ++count)
            stamp.millis *= 10;
    }
    if (next < size && at(next) == u'Z') {
        stamp.utc = true;
        ++next;
    }
    if (next != size)
        return std::nullopt;
    return stamp;
}

// Reads every form parseDateTime takes.
std::optional<QDateTime> parseDateTimeByPattern(const QString& text)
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

void putTwoDigits(char* at, int value)
{
    at[0] = char('0' + value / 10);
    at[1] = char('0' + value % 10);
}

} // namespace

std::optional<QDateTime> parseDateTime(const QString& text)
{
    if (const std::optional<CommonStamp> stamp = readCommonStamp(QStringView(text))) {
        const QDate date(stamp->year, stamp->month, stamp->day);
        const QTime time(stamp->hour, stamp->minute, stamp->second, stamp->millis);
        if (date.isValid() && time.isValid())
            return stamp->utc ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time);
    }
    return parseDateTimeByPattern(text);
}

std::optional<QDateTime> parseDateTimeWithoutShortcut(const QString& text)
{
    return parseDateTimeByPattern(text);
}

namespace {

// A UTC time is written from its fields as they are; a local one goes through QDateTime, which
// decides what a time the clocks skip over becomes: nothing for those.
std::optional<std::array<char, 19>> formattedUtcStamp(const std::optional<CommonStamp>& stamp)
{
    if (!stamp || !stamp->utc || stamp->year < 1000
        || !QDate::isValid(stamp->year, stamp->month, stamp->day)
        || !QTime::isValid(stamp->hour, stamp->minute, stamp->second, stamp->millis))
        return std::nullopt;
    std::array<char, 19> text {};
    std::memcpy(text.data(), "dd/MM/yyyy HH:mm:ss", text.size());
    putTwoDigits(text.data(), stamp->day);
    putTwoDigits(text.data() + 3, stamp->month);
    putTwoDigits(text.data() + 6, stamp->year / 100);
    putTwoDigits(text.data() + 8, stamp->year % 100);
    putTwoDigits(text.data() + 11, stamp->hour);
    putTwoDigits(text.data() + 14, stamp->minute);
    putTwoDigits(text.data() + 17, stamp->second);
    return text;
}

} // namespace

QString getFormattedDateTime(const std::optional<QString>& value)
{
    if (!value)
        return QString();
    if (const auto text = formattedUtcStamp(readCommonStamp(QStringView(*value))))
        return QString::fromLatin1(text->data(), qsizetype(text->size()));
    const std::optional<QDateTime> parsed = parseDateTime(*value);
    return parsed ? getFormattedDateTime(*parsed) : *value;
}

std::optional<std::array<char, 19>> getFormattedUtcDateTime(std::string_view utf8)
{
    return formattedUtcStamp(readCommonStamp(utf8));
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

} // namespace helpers
