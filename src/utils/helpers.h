#pragma once

// Fixed number and date forms shared by every screen, record and report. All forms use
// English (United States) conventions whatever the interface language.

#include <optional>
#include <variant>

#include <QDateTime>
#include <QString>

struct Currency;

namespace helpers {

// "#,##0.##": grouped integer digits, at most two fraction digits without trailing zeros.
// An absent amount counts as 0.
QString formatNumber(std::optional<double> amount);
// "##0.##": as formatNumber without grouping; an absent number gives the empty text.
QString formatNumberWithoutComma(std::optional<double> number);
// The shortest decimal text that reads back as the same double, for a field that edits it; a
// whole number keeps ".0". An absent number gives the empty text.
QString plainDouble(std::optional<double> number);
// An amount to the cent as every amount is shown: its fraction in hundredths rounded half away
// from zero. Money settles at the cent: paid, receivable and change compare these, so paying
// the amount shown settles an order whose computed total has a half cent (11.385 shows 11.38).
double roundToCents(double amount);
// The amount in formatNumber form with the currency's symbol before it, or after it when the
// currency's position is "after"; never a blank between them.
QString getAmountWithCurrency(std::optional<double> amount, const Currency* currency);

// A date-time, a text (ISO 8601) or absent, as "dd/MM/yyyy HH:mm:ss". A text that does not
// parse comes back unchanged; absent gives the empty text.
QString getFormattedDateTime(const std::optional<QString>& value);
QString getFormattedDateTime(const QDateTime& value);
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

// Lenient conversions from a value's text form; never fail (0 when the text does not parse).
qint64 convertToInteger(const std::optional<QString>& text);
double convertToDouble(const std::optional<QString>& text);

} // namespace helpers
