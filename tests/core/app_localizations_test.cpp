/*
 * Tests the translation tables. It checks how a JSON table is parsed into texts and that this
 * agrees with the general JSON reader. It checks that the en, km and zh tables hold the same keys
 * and a real text for each permission name. It also covers how placeholders are filled, which
 * locales are supported, and how tranKeyMaker turns a label into a key.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/i18n/app_localizations.h"
#include "core/json/json.h"
#include "support/permission_names.h"

namespace {

// An English table over the given texts, for tests that read no file.
AppLocalizations tableWith(QHash<QString, QString> strings)
{
    return AppLocalizations(QLocale(QLocale::English), std::move(strings));
}

TEST(AppLocalizations, TableTextIsCleaned)
{
    // The JSON "it\\'s" decodes to it\'s, and the escaped quote is cleaned to '. "x\\ty" decodes
    // to the two characters \t, which become a space. The real tab decoded from "tab\there" is
    // kept. Numbers and booleans are stored as their text form.
    const auto table = AppLocalizations::parseTable(
        QByteArray(R"({"a":"it\\'s","b":"x\\ty","c":"tab\there","d":5,"e":true})"));
    EXPECT_EQ(table.value(QStringLiteral("a")), QStringLiteral("it's"));
    EXPECT_EQ(table.value(QStringLiteral("b")), QStringLiteral("x y"));
    EXPECT_EQ(table.value(QStringLiteral("c")), QStringLiteral("tab\there"));
    EXPECT_EQ(table.value(QStringLiteral("d")), QStringLiteral("5"));
    EXPECT_EQ(table.value(QStringLiteral("e")), QStringLiteral("true"));
    // A top-level array and truncated JSON both throw runtime_error instead of giving a partial
    // table.
    EXPECT_THROW(AppLocalizations::parseTable(QByteArray("[1]")), std::runtime_error);
    EXPECT_THROW(AppLocalizations::parseTable(QByteArray("{")), std::runtime_error);
}

// The table as the full JSON reader sees it: every member's text form, the last of a repeated
// name winning.
QHash<QString, QString> builtTable(const QByteArray& text)
{
    QHash<QString, QString> strings;
    const Json table = json::parse(text);
    for (const auto& [key, value] : table.items()) {
        QString entry = json::toQString(json::textForm(value));
        // The same two cleanings TableTextIsCleaned expects, in the same order, so any difference
        // left comes from how the JSON itself is read.
        entry.replace(QStringLiteral("\\'"), QStringLiteral("'"));
        entry.replace(QStringLiteral("\\t"), QStringLiteral(" "));
        strings.insert(json::toQString(key), entry);
    }
    return strings;
}

TEST(AppLocalizations, TableReadsAsTheJsonReaderReadsIt)
{
    // The first text gathers hard cases: escapes including a surrogate pair, non-Latin scripts, a
    // real number, a huge number, negative zero, null, a nested array and object, a repeated key
    // and an empty key. "{}" checks the empty table.
    QList<QByteArray> texts = {
        QByteArray(
            R"({"esc":"a\"b\\c\n\u00e9\ud83d\ude00","km":"\u1781\u17d2\u1798\u17c2\u179a",)"
            R"("zh":"\u4e2d\u6587","real":5.0,"big":1e300,"neg":-0,"none":null,"list":[1,"x"],)"
            R"("obj":{"k":"v"},"twice":"first","twice":"second","":"empty key"})"),
        QByteArray("{}"),
    };
    // The language tables loaded from the Qt resources must read the same way too.
    for (const char* code : {"en", "km", "zh"}) {
        QFile file(QStringLiteral(":/assets/lang/%1.json").arg(QString::fromLatin1(code)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << code;
        texts << file.readAll();
    }
    for (const QByteArray& text : texts)
        EXPECT_EQ(AppLocalizations::parseTable(text), builtTable(text)) << text.left(60).data();
    const auto table = AppLocalizations::parseTable(texts.front());
    EXPECT_EQ(table.value(QStringLiteral("twice")), QStringLiteral("second"));
    EXPECT_EQ(table.value(QStringLiteral("zh")), QStringLiteral("\u4e2d\u6587"));
    // The number keeps its written form 5.0 rather than being shortened to 5.
    EXPECT_EQ(table.value(QStringLiteral("real")), QStringLiteral("5.0"));
    EXPECT_EQ(table.value(QStringLiteral("list")), QStringLiteral("[1,\"x\"]"));
    // The decoded value holds a, ", b, \, c, a newline, é, and one character outside the Basic
    // Multilingual Plane, which takes two UTF-16 units: 9 QChars in all.
    EXPECT_EQ(table.value(QStringLiteral("esc")).size(), 9);
}

TEST(AppLocalizations, EveryLanguageHasTheSameKeys)
{
    // English is the reference. Every km and zh table must hold each English key with a non-blank
    // text.
    const auto en = AppLocalizations::loadCustomLocale(QStringLiteral("en"));
    ASSERT_FALSE(en.isEmpty());
    for (const char* code : {"km", "zh"}) {
        const auto other = AppLocalizations::loadCustomLocale(QString::fromLatin1(code));
        for (auto it = en.cbegin(); it != en.cend(); ++it) {
            EXPECT_TRUE(other.contains(it.key())) << code << " lacks " << it.key().toStdString();
            EXPECT_FALSE(other.value(it.key()).trimmed().isEmpty())
                << code << it.key().toStdString();
        }
        // With every English key present, equal sizes also rule out keys that exist only in the
        // other language.
        EXPECT_EQ(other.size(), en.size()) << code;
    }
}

// The role screen lists a role's permissions by translate(name): a name without a text of its
// own would be shown to the owner as "view_shift".
TEST(AppLocalizations, EveryPermissionHasATextInEveryLanguage)
{
    for (const char* code : {"en", "km", "zh"}) {
        const AppLocalizations language(QLocale(QString::fromLatin1(code)),
            AppLocalizations::loadCustomLocale(QString::fromLatin1(code)));
        for (const char* permission : test::permissionNames) {
            const QString name = QString::fromLatin1(permission);
            const QString text = language.translate(name);
            // translate gives back the name itself when no entry exists, as an unknown key does in
            // TranslateFillsPlaceholders, so an equal result means the text is missing.
            EXPECT_FALSE(text.trimmed().isEmpty() || text == name) << code << " " << permission;
        }
    }
}

TEST(AppLocalizations, TranslateFillsPlaceholders)
{
    const auto table
        = tableWith({{QStringLiteral("twice"), QStringLiteral("{{item}} and {{item}}")},
            {QStringLiteral("count"), QStringLiteral("{{n}} left {{other}}")}});
    // An unknown key comes back unchanged.
    EXPECT_EQ(
        table.translate(QStringLiteral("no_such_key_here")), QStringLiteral("no_such_key_here"));
    EXPECT_EQ(table.translate(
                  QStringLiteral("twice"), {{QStringLiteral("item"), QStringLiteral("store")}}),
        QStringLiteral("store and store"));
    // A number fills in as its text. A placeholder with no value given stays as written.
    EXPECT_EQ(table.translate(QStringLiteral("count"), {{QStringLiteral("n"), 3}}),
        QStringLiteral("3 left {{other}}"));
    const AppLocalizations english(
        QLocale(QLocale::English), AppLocalizations::loadCustomLocale(QStringLiteral("en")));
    // A real English text, given only "item", must have no placeholder left unfilled.
    const QString sure = english.translate(
        QStringLiteral("are_you_sure_delete"), {{QStringLiteral("item"), QStringLiteral("store")}});
    EXPECT_TRUE(sure.contains(QStringLiteral("store")));
    EXPECT_FALSE(sure.contains(QStringLiteral("{{")));
}

TEST(AppLocalizations, SupportedLanguages)
{
    // Any country of a supported language counts, as Taiwan for Chinese and the United Kingdom for
    // English show.
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QLocale::Khmer)));
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QLocale::Chinese, QLocale::Taiwan)));
    EXPECT_TRUE(AppLocalizations::isSupported(QLocale(QLocale::English, QLocale::UnitedKingdom)));
    EXPECT_FALSE(AppLocalizations::isSupported(QLocale(QLocale::French)));
}

TEST(AppLocalizations, MissingTableFails)
{
    // Loading a language without a table throws instead of returning an empty table.
    EXPECT_THROW(AppLocalizations::loadCustomLocale(QStringLiteral("fr")), std::runtime_error);
}

TEST(TranKeyMaker, MakesKeys)
{
    // Keys are lower-cased and trimmed, and each run of spaces, hyphens or punctuation becomes one
    // underscore: " Store  Manager! " gives store_manager. Text made only of underscores, an empty
    // text and no text all give an empty key.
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
