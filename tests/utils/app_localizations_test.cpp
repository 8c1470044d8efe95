/*
 * Checks how translation tables are read, compared and used: parseTable turns JSON text into
 * strings, loadCustomLocale reads a language's bundled table, translate fills placeholders,
 * isSupported accepts locales, and tranKeyMaker derives keys from display text. Each test builds
 * its own tables, so nothing is shared between tests.
 */
#include <gtest/gtest.h>

#include "utils/app_localizations.h"

namespace {

// An English table made straight from the given strings, with no bundled file read.
AppLocalizations tableWith(QHash<QString, QString> strings)
{
    return AppLocalizations(QLocale(QLocale::English), std::move(strings));
}

TEST(AppLocalizations, TableTextIsCleaned)
{
    // The JSON escapes leave a backslash in "a" and "b": `\'` becomes an apostrophe and a literal
    // `\t` becomes a space, while the real tab in "c" is kept. Numbers and booleans come back as
    // their text.
    const auto table = AppLocalizations::parseTable(
        QByteArray(R"({"a":"it\\'s","b":"x\\ty","c":"tab\there","d":5,"e":true})"));
    EXPECT_EQ(table.value(QStringLiteral("a")), QStringLiteral("it's"));
    EXPECT_EQ(table.value(QStringLiteral("b")), QStringLiteral("x y"));
    EXPECT_EQ(table.value(QStringLiteral("c")), QStringLiteral("tab\there"));
    EXPECT_EQ(table.value(QStringLiteral("d")), QStringLiteral("5"));
    EXPECT_EQ(table.value(QStringLiteral("e")), QStringLiteral("true"));
    EXPECT_THROW(AppLocalizations::parseTable(QByteArray("[1]")), std::runtime_error);
    EXPECT_THROW(AppLocalizations::parseTable(QByteArray("{")), std::runtime_error);
}

TEST(AppLocalizations, EveryLanguageHasTheSameKeys)
{
    const auto en = AppLocalizations::loadCustomLocale(QStringLiteral("en"));
    ASSERT_FALSE(en.isEmpty());
    // Each key of the English table must exist and be non-blank in these languages, and the equal
    // sizes then rule out extra keys.
    for (const char* code : {"km", "zh"}) {
        const auto other = AppLocalizations::loadCustomLocale(QString::fromLatin1(code));
        for (auto it = en.cbegin(); it != en.cend(); ++it) {
            EXPECT_TRUE(other.contains(it.key())) << code << " lacks " << it.key().toStdString();
            EXPECT_FALSE(other.value(it.key()).trimmed().isEmpty())
                << code << it.key().toStdString();
        }
        EXPECT_EQ(other.size(), en.size()) << code;
    }
}

TEST(AppLocalizations, TranslateFillsPlaceholders)
{
    const auto table
        = tableWith({{QStringLiteral("twice"), QStringLiteral("{{item}} and {{item}}")},
            {QStringLiteral("count"), QStringLiteral("{{n}} left {{other}}")}});
    // A key not in the table comes back unchanged.
    EXPECT_EQ(
        table.translate(QStringLiteral("no_such_key_here")), QStringLiteral("no_such_key_here"));
    EXPECT_EQ(table.translate(
                  QStringLiteral("twice"), {{QStringLiteral("item"), QStringLiteral("store")}}),
        QStringLiteral("store and store"));
    // An integer value is written as its digits; a placeholder with no value given stays in the
    // text as it was.
    EXPECT_EQ(table.translate(QStringLiteral("count"), {{QStringLiteral("n"), 3}}),
        QStringLiteral("3 left {{other}}"));
    const AppLocalizations english(
        QLocale(QLocale::English), AppLocalizations::loadCustomLocale(QStringLiteral("en")));
    const QString sure = english.translate(
        QStringLiteral("are_you_sure_delete"), {{QStringLiteral("item"), QStringLiteral("store")}});
    EXPECT_TRUE(sure.contains(QStringLiteral("store")));
    EXPECT_FALSE(sure.contains(QStringLiteral("{{")));
}

TEST(AppLocalizations, SupportedLanguages)
{
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QLocale::Khmer)));
    // A country variant of an accepted language is accepted too.
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QLocale::Chinese, QLocale::Taiwan)));
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QLocale::English, QLocale::UnitedKingdom)));
    EXPECT_FALSE(AppLocalizations::isSupported(QLocale(QLocale::French)));
}

TEST(AppLocalizations, MissingTableFails)
{
    // There is no bundled French table, so loading one throws.
    EXPECT_THROW(AppLocalizations::loadCustomLocale(QStringLiteral("fr")), std::runtime_error);
}

TEST(TranKeyMaker, MakesKeys)
{
    // Keys are lower case, with each run of spaces or punctuation as one underscore and none at
    // either end. Text of underscores only, an empty string or no text at all gives an empty key.
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        {QStringLiteral("Coffee Shop"), QStringLiteral("coffee_shop")},
        {QStringLiteral(" Store  Manager! "), QStringLiteral("store_manager")},
        {QStringLiteral("Mart"), QStringLiteral("mart")},
        {QStringLiteral("__"), QString()},
        {QString(), QString()},
        {std::nullopt, QString()},
        {QStringLiteral("A-B"), QStringLiteral("a_b")},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(tranKeyMaker(text), key) << text.value_or(QString()).toStdString();
}

} // namespace
