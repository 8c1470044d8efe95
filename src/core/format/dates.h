#pragma once

// The fixed date forms of records, screens and reports, and the reading of the back end's
// date-times. All forms use English (United States) conventions whatever the interface language.

#include <array>
#include <optional>
#include <string_view>

#include <QDateTime>
#include <QString>

namespace helpers {

// A date-time, a text (ISO 8601) or absent, as "dd/MM/yyyy HH:mm:ss". A text that does not
// parse comes back unchanged; absent gives the empty text.
QString getFormattedDateTime(const std::optional<QString>& value);
QString getFormattedDateTime(const QDateTime& value);
// getFormattedDateTime of a text given as UTF-8 where that is a UTC time in one of the back
// end's own forms ("2024-05-01T10:00:00.000000Z"), written without a QString; nothing for any
// other text.
std::optional<std::array<char, 19>> getFormattedUtcDateTime(std::string_view utf8);
// "yyyy-MM-dd"; absent gives absent.
std::optional<QString> getFormattedDate(const std::optional<QDateTime>& value);
// "yyyy-MM-dd HH:mm:ss".
QString getStandardFormattedDateTime(const QDateTime& value);

// Parses ISO 8601 date-times the way the back end writes them: a date, optionally followed
// by a blank or "T" and a time with optional fraction and zone. A zone gives a UTC value.
std::optional<QDateTime> parseDateTime(const QString& text);
// The same reading by the general pattern alone, without the shortcut for the back end's own
// forms; parseDateTime answers exactly as it does.
std::optional<QDateTime> parseDateTimeWithoutShortcut(const QString& text);

} // namespace helpers
