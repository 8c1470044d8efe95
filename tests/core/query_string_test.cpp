/*
 * Checks encodeQuery, which turns an ordered list of keys with optional values into a URL query,
 * and queryItemsFromJson, which builds such a list from a JSON object. The second test chains the
 * two, so JSON values reach the query as text.
 */
#include <gtest/gtest.h>

#include "core/http/query_string.h"

namespace {

TEST(QueryString, EncodesComponentsAndBareKeys)
{
    struct Case {
        QList<QueryItem> items;
        const char* query;
    };
    // Reserved characters such as &, =, +, #, ? and % are percent-encoded and a space becomes +.
    // The characters -._~ and letters and digits pass unchanged, and other text is encoded byte by
    // byte from its UTF-8. A value given as {} writes a bare key, while an empty QString keeps the
    // = sign.
    const std::vector<Case> cases = {
        {{{QStringLiteral("search"), QStringLiteral("a&b c+d")}}, "search=a%26b+c%2Bd"},
        {{{QStringLiteral("q"), QStringLiteral("x=1#2?/%")}}, "q=x%3D1%232%3F%2F%25"},
        {{{QStringLiteral("q"), QStringLiteral("-._~Az09")}}, "q=-._~Az09"},
        {{{QStringLiteral("q"), QString::fromUtf8("\xe1\x9e\x80 caf\xc3\xa9")}},
            "q=%E1%9E%80+caf%C3%A9"},
        {{{QStringLiteral("search"), QStringLiteral("tea")}, {QStringLiteral("page"), {}},
             {QStringLiteral("per_page"), {}}},
            "search=tea&page&per_page"},
        {{{QStringLiteral("q"), QString()}}, "q="},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(encodeQuery(c.items), QByteArray(c.query));
    }
}

TEST(QueryString, ItemsFromJsonKeepOrderAndKinds)
{
    const Json object = json::parse(
        std::string_view(R"({"z":null,"page":2,"rate":2.5,"unpaid":false,"s":"a b"})"));
    // A null becomes a key without a value, and numbers and booleans become their JSON text. Keys
    // keep the object's order, so z stays first.
    const QList<QueryItem> expected
        = {{QStringLiteral("z"), std::nullopt}, {QStringLiteral("page"), QStringLiteral("2")},
            {QStringLiteral("rate"), QStringLiteral("2.5")},
            {QStringLiteral("unpaid"), QStringLiteral("false")},
            {QStringLiteral("s"), QStringLiteral("a b")}};
    EXPECT_EQ(queryItemsFromJson(object), expected);
    EXPECT_EQ(encodeQuery(queryItemsFromJson(object)),
        QByteArray("z&page=2&rate=2.5&unpaid=false&s=a+b"));
}

} // namespace
