/*
 * Pins down the text conversions in helpers: grouped and plain number formatting with at most two
 * decimals, plainDouble for form fields, amounts with a currency symbol on either side, date-time
 * parsing and formatting, and the lenient string-to-number readers. Each function has a fixed
 * answer for an absent input. The date checks run parseDateTime against
 * parseDateTimeWithoutShortcut over a list of accepted forms and near misses. Any change to the
 * fast path must keep the two readings agreeing.
 */
#include <gtest/gtest.h>

#include "domain/entities/currency.h"
#include "utils/helpers.h"

namespace {

TEST(Helpers, FormatNumber)
{
    // Each case holds the input, the formatNumber text with thousands commas, and the
    // formatNumberWithoutComma text. Rounding happens before zeros are trimmed and groups are
    // added: 999.995 becomes 1000.00, then 1000, then 1,000. An absent value gives "0" grouped but
    // an empty plain text.
    const std::vector<std::tuple<std::optional<double>, const char*, const char*>> cases = {
        {1234.5, "1,234.5", "1234.5"},
        {1234.567, "1,234.57", "1234.57"},
        {0.0, "0", "0"},
        {1000000.0, "1,000,000", "1000000"},
        {-3.1, "-3.1", "-3.1"},
        {0.125, "0.13", "0.13"},
        {0.005, "0.01", "0.01"},
        // Half away from zero on the decimal value, whichever side of it the double lies.
        {1.005, "1.01", "1.01"},
        {2.675, "2.68", "2.68"},
        {4.675, "4.68", "4.68"},
        {-4.675, "-4.68", "-4.68"},
        {13.365, "13.37", "13.37"},
        {4.674999, "4.67", "4.67"},
        {9.999, "10", "10"},
        {999.995, "1,000", "1000"},
        {std::nullopt, "0", ""},
    };
    for (const auto& [value, grouped, plain] : cases) {
        // -999 only labels the absent case in the failure trace.
        SCOPED_TRACE(value ? *value : -999);
        EXPECT_EQ(helpers::formatNumber(value), QString::fromLatin1(grouped));
        EXPECT_EQ(helpers::formatNumberWithoutComma(value), QString::fromLatin1(plain));
    }
}

// The text a form field edits must read back as the same number, and a whole one stays
// recognisably a decimal.
TEST(Helpers, PlainDoubleReadsBackExactly)
{
    // Whole values keep a trailing ".0", but 1e21 stays in exponent form.
    const std::vector<std::pair<std::optional<double>, const char*>> cases = {
        {2.0, "2.0"},
        {0.1, "0.1"},
        {1234.5678, "1234.5678"},
        {-3.0, "-3.0"},
        {1e21, "1e+21"},
        {std::nullopt, ""},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(helpers::plainDouble(value), QString::fromLatin1(text));
        if (value) {
            // The text must convert back to exactly the same double, not just to the shown
            // precision.
            EXPECT_EQ(helpers::plainDouble(value).toDouble(), *value);
        }
    }
}

TEST(Helpers, AmountWithCurrencySymbolBeforeOrAfter)
{
    // dollar keeps the position makeNew gives it, which puts the symbol in front of the amount.
    Currency dollar = Currency::makeNew();
    dollar.symbol = QStringLiteral("$");
    Currency riel = Currency::makeNew();
    riel.symbol = QStringLiteral("R");
    riel.position = QStringLiteral("after");
    Currency capitalAfter = riel;
    capitalAfter.position = QStringLiteral("After");
    // A default-constructed Currency has no symbol and formats like a null currency.
    Currency noSymbol;

    EXPECT_EQ(helpers::getAmountWithCurrency(12.5, &dollar), QStringLiteral("$12.5"));
    EXPECT_EQ(helpers::getAmountWithCurrency(41000, &riel), QStringLiteral("41,000R"));
    EXPECT_EQ(helpers::getAmountWithCurrency(12.5, &capitalAfter), QStringLiteral("R12.5"));
    EXPECT_EQ(helpers::getAmountWithCurrency(12.5, &noSymbol), QStringLiteral("12.5"));
    EXPECT_EQ(helpers::getAmountWithCurrency(12.5, nullptr), QStringLiteral("12.5"));
    // An absent amount formats as 0, and the symbol is still added.
    EXPECT_EQ(helpers::getAmountWithCurrency(std::nullopt, &dollar), QStringLiteral("$0"));

    // The minus leads the whole amount, the symbol's side whichever it is.
    const std::vector<std::tuple<double, const Currency*, const char*>> negatives = {
        {-999999999999.0, &dollar, "-$999,999,999,999"},
        {-0.5, &dollar, "-$0.5"},
        {-41000, &riel, "-41,000R"},
        {-12.5, &capitalAfter, "-R12.5"},
        {-12.5, &noSymbol, "-12.5"},
        {-12.5, nullptr, "-12.5"},
        {-0.001, &dollar, "$0"},
    };
    // The last case rounds -0.001 to 0, and the minus goes with it: "$0", not "-$0".
    for (const auto& [amount, currency, text] : negatives)
        EXPECT_EQ(helpers::getAmountWithCurrency(amount, currency), QString::fromUtf8(text))
            << amount;
}

TEST(Helpers, FormattedDateTimeForms)
{
    // ISO forms come out as dd/MM/yyyy HH:mm:ss. A fraction is dropped and a date alone becomes
    // midnight. Z times keep their clock time, while 14:07 at +07:00 is shown as 07:07. Text that
    // does not parse, including the out-of-range 2024-13-45 and an already formatted date, comes
    // back unchanged. Absent gives an empty QString.
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        {QStringLiteral("2024-03-05 14:07:09"), QStringLiteral("05/03/2024 14:07:09")},
        {QStringLiteral("2024-03-05T14:07:09.123"), QStringLiteral("05/03/2024 14:07:09")},
        {QStringLiteral("2024-03-05"), QStringLiteral("05/03/2024 00:00:00")},
        {QStringLiteral("2024-03-05T14:07:09Z"), QStringLiteral("05/03/2024 14:07:09")},
        {QStringLiteral("2024-03-05T14:07:09+07:00"), QStringLiteral("05/03/2024 07:07:09")},
        {QStringLiteral("not a date"), QStringLiteral("not a date")},
        {QStringLiteral("05/03/2024 14:07:09"), QStringLiteral("05/03/2024 14:07:09")},
        {QStringLiteral("2024-13-45"), QStringLiteral("2024-13-45")},
        {std::nullopt, QString()},
    };
    for (const auto& [input, expected] : cases) {
        // value_or gives the absent case a readable trace label.
        SCOPED_TRACE(input.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(helpers::getFormattedDateTime(input), expected);
    }
    // getFormattedDate keeps only the date part, and getStandardFormattedDateTime joins date and
    // time with a space.
    const QDateTime at(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(helpers::getFormattedDate(at), QStringLiteral("2024-01-02"));
    EXPECT_EQ(helpers::getFormattedDate(std::nullopt), std::nullopt);
    EXPECT_EQ(helpers::getStandardFormattedDateTime(at), QStringLiteral("2024-01-02 03:04:05"));
}

// The back end's own forms are read by a shortcut; for these and every near miss it must answer
// exactly as the general pattern does, both the parsed value and the formatted text.
TEST(Helpers, DateShortcutAnswersAsTheGeneralReading)
{
    // Besides the exact forms, the list has near misses. These include odd fraction lengths, a
    // comma or empty fraction, lower-case z or t, an offset, missing seconds, spaces at either
    // end, impossible days (2023-02-29, April 31), fields out of range, years 0999 and 0000, a
    // leading sign, a one-digit month, a doubled Z, a letter in the hour, a date alone and empty
    // text.
    const char* const inputs[] = {
        "2024-05-01T10:00:00.000000Z",
        "2024-05-01 10:00:00",
        "2024-05-01T10:00:00",
        "2024-05-01 10:00:00Z",
        "2024-05-01T10:00:00Z",
        "2024-05-01T10:00:00.5Z",
        "2024-05-01T10:00:00.12Z",
        "2024-05-01T10:00:00.9999999Z",
        "2024-05-01T10:00:00.123",
        "2024-05-01T10:00:00.Z",
        "2024-05-01T10:00:00,5Z",
        "2024-05-01T10:00:00z",
        "2024-05-01T10:00:00+07:00",
        "2024-05-01T10:00Z",
        " 2024-05-01T10:00:00Z",
        "2024-05-01T10:00:00Z ",
        "2024-05-01t10:00:00Z",
        "2024-02-29T23:59:59.000000Z",
        "2023-02-29T10:00:00.000000Z",
        "2024-04-31 10:00:00",
        "2024-00-10 10:00:00",
        "2024-05-00T10:00:00Z",
        "2024-05-01T24:00:00Z",
        "2024-05-01T23:60:00Z",
        "2024-05-01T23:59:60Z",
        "0999-05-01T10:00:00Z",
        "0000-05-01T10:00:00Z",
        "9999-12-31T23:59:59.999Z",
        "+2024-05-01T10:00:00Z",
        "2024-5-01T10:00:00Z",
        "2024-05-01T10:00:00ZZ",
        "2024-05-01T1a:00:00Z",
        "2024-03-31 02:30:00",
        "2024-05-01",
        "",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        const QString text = QString::fromUtf8(input);
        const std::optional<QDateTime> general = helpers::parseDateTimeWithoutShortcut(text);
        const std::optional<QDateTime> quick = helpers::parseDateTime(text);
        // ASSERT because the lines below dereference quick whenever general has a value.
        ASSERT_EQ(quick.has_value(), general.has_value());
        if (general) {
            EXPECT_EQ(*quick, *general);
            // QDateTime equality compares instants, so a UTC reading and a local reading of the
            // same moment would pass the line above; the time spec is checked on its own.
            EXPECT_EQ(quick->timeSpec(), general->timeSpec());
        }
        // When the general reading fails, the formatted result must be the input text unchanged.
        const QString formatted = general ? helpers::getFormattedDateTime(*general) : text;
        EXPECT_EQ(helpers::getFormattedDateTime(text), formatted);
    }
    // Digits of other scripts are never taken by the shortcut.
    const QString arabic = QStringLiteral("\u0662\u0660\u0662\u0664-05-01T10:00:00Z");
    // Only presence is compared: whatever the general reading decides about these digits, the
    // shortcut must decide the same.
    EXPECT_EQ(helpers::parseDateTime(arabic).has_value(),
        helpers::parseDateTimeWithoutShortcut(arabic).has_value());
}

TEST(Helpers, LenientConversions)
{
    // convertToInteger refuses "12.5" outright (0, not 12). Absent or non-numeric input gives 0.
    EXPECT_EQ(helpers::convertToInteger(QStringLiteral("12")), 12);
    EXPECT_EQ(helpers::convertToInteger(QStringLiteral("12.5")), 0);
    EXPECT_EQ(helpers::convertToInteger(std::nullopt), 0);
    EXPECT_EQ(helpers::convertToDouble(QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(helpers::convertToDouble(QStringLiteral("abc")), 0.0);
}

} // namespace
