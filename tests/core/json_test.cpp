#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "core/json/json.h"

namespace {

struct ReadCase {
    const char* name;
    const char* object;
    // What the reader gives, written back as JSON text ("null" for absent), or "throws".
    const char* expected;
};

template <class Reader> void checkCases(const std::vector<ReadCase>& cases, Reader reader)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json object = json::parse(std::string_view(c.object));
        if (std::string_view(c.expected) == "throws") {
            try {
                reader(object);
                ADD_FAILURE() << "expected JsonReadError";
            } catch (const json::JsonReadError& e) {
                EXPECT_EQ(e.key(), "v");
            }
            continue;
        }
        EXPECT_EQ(reader(object).dump(), std::string(c.expected));
    }
}

TEST(JsonReaders, StrictAndLenientRulesFollowTheValueKind)
{
    checkCases(
        {
            {"int from integer", R"({"v":5})", "5"},
            {"int missing", R"({})", "null"},
            {"int null", R"({"v":null})", "null"},
            {"int from text", R"({"v":"5"})", "throws"},
            {"int from real", R"({"v":5.0})", "throws"},
            {"int from bool", R"({"v":true})", "throws"},
        },
        [](const Json& o) { return json::write(json::readInt(o, "v")); });
    checkCases(
        {
            {"int-text from text", R"({"v":"7"})", "7"},
            {"int-text from negative", R"({"v":"-7"})", "-7"},
            {"int-text from real", R"({"v":7.0})", "null"},
            {"int-text from decimal text", R"({"v":"12.5"})", "null"},
            {"int-text from word", R"({"v":"abc"})", "null"},
            {"int-text from object", R"({"v":{}})", "null"},
        },
        [](const Json& o) { return json::write(json::readIntText(o, "v")); });
    checkCases(
        {
            {"number from integer", R"({"v":3})", "3.0"},
            {"number from text", R"({"v":"3.25"})", "3.25"},
            {"number from text with zeros", R"({"v":"12.50"})", "12.5"},
            {"number with exponent", R"({"v":"1e3"})", "1000.0"},
            {"number from word", R"({"v":"abc"})", "null"},
            {"number from infinity word", R"({"v":"inf"})", "null"},
            {"number from bool", R"({"v":true})", "null"},
        },
        [](const Json& o) { return json::write(json::readNumber(o, "v")); });
    checkCases(
        {
            {"real from real", R"({"v":2.5})", "2.5"},
            {"real from integer", R"({"v":2})", "throws"},
            {"real from text", R"({"v":"2.5"})", "throws"},
        },
        [](const Json& o) { return json::write(json::readReal(o, "v")); });
    checkCases(
        {
            {"text", R"({"v":"a"})", "\"a\""},
            {"text from number", R"({"v":1})", "throws"},
        },
        [](const Json& o) { return json::write(json::readText(o, "v")); });
    checkCases(
        {
            {"bool", R"({"v":false})", "false"},
            {"bool from integer", R"({"v":1})", "throws"},
            {"bool from text", R"({"v":"true"})", "throws"},
        },
        [](const Json& o) { return json::write(json::readBool(o, "v")); });
    checkCases(
        {
            {"bool-text from text", R"({"v":"true"})", "true"},
            {"bool-text from bool", R"({"v":false})", "false"},
            {"bool-text from integer", R"({"v":1})", "null"},
            {"bool-text from capitals", R"({"v":"TRUE"})", "null"},
        },
        [](const Json& o) { return json::write(json::readBoolText(o, "v")); });
    checkCases(
        {
            {"number missing as 0", R"({})", "0.0"},
            {"number null as 0", R"({"v":null})", "0.0"},
            {"number unparseable stays absent", R"({"v":"abc"})", "null"},
        },
        [](const Json& o) { return json::write(json::readNumber(o, "v", 0.0)); });
    checkCases(
        {
            {"text unless object: object", R"({"v":{"a":1}})", "null"},
            {"text unless object: text", R"({"v":"p.png"})", "\"p.png\""},
            {"text unless object: number", R"({"v":3})", "throws"},
        },
        [](const Json& o) { return json::write(json::readTextUnlessObject(o, "v")); });
    checkCases(
        {
            {"text form of integer", R"({"v":9100})", "\"9100\""},
            {"text form of text", R"({"v":"9100"})", "\"9100\""},
            {"text form of missing", R"({})", "\"null\""},
        },
        [](const Json& o) { return json::write(json::readTextForm(o, "v")); });
}

TEST(JsonReaders, ReadingFromSomethingOtherThanAnObjectFails)
{
    EXPECT_THROW(json::readText(Json::array(), "name"), json::JsonReadError);
}

TEST(JsonParse, KeepsNumberKindsAndMemberOrder)
{
    const Json j = json::parse(std::string_view(R"({"z":5,"a":5.0,"m":[1,"x",null]})"));
    EXPECT_TRUE(j["z"].is_number_integer());
    EXPECT_TRUE(j["a"].is_number_float());
    EXPECT_EQ(json::dump(j), QByteArray(R"({"z":5,"a":5.0,"m":[1,"x",null]})"));
}

// The program's own writer must give the serializer's text byte for byte: stored records are
// compared and read back as text.
TEST(JsonText, WrittenAsTheSerializerWritesIt)
{
    const std::vector<Json> values = {
        Json(),
        Json::object(),
        Json::array(),
        Json {
            {"t", true}, {"f", false}, {"n", nullptr}, {"e", Json::object()}, {"a", Json::array()}},
        Json {{"min", INT64_MIN}, {"max", INT64_MAX}, {"u", UINT64_MAX}, {"zero", 0}, {"neg", -7}},
        Json::array({0.0, -0.0, 1.5, 5.0, 1e300, 1e-7, 0.1, 123456789.125, -2.5e-300, 1e21}),
        Json::array(
            {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}),
        Json("quote \" back \\ slash / nl \n tab \t cr \r bs \b ff \f"),
        Json(std::string("\x00\x01\x1f\x7f end", 8)),
        Json {{"k\"ey\n\xe1\x9e\x80", "\xf0\x9f\x98\x80 \xe1\x9e\x80 caf\xc3\xa9"}},
        Json("bad \xff byte"),
        Json("cut \xe1\x9e"),
        Json("\xc3"),
        Json {{"ok", "fine"}, {"bad\xc0\xaf", Json::array({"x\xed\xa0\x80y"})}},
        Json {{"deep", {{"a", {{"b", Json::array({Json::array({1, 2}), Json::object(), "x"})}}}}}},
    };
    for (const Json& value : values) {
        const std::string expected
            = value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
        SCOPED_TRACE(expected);
        EXPECT_EQ(json::dump(value).toStdString(), expected);
        std::string appended = "prefix";
        json::dumpTo(appended, value);
        EXPECT_EQ(appended, "prefix" + expected);

        const std::string pretty
            = value.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace);
        EXPECT_EQ(json::dumpStart(value, 2, pretty.size()), pretty);
        for (const size_t bytes : {size_t(0), size_t(5), pretty.size() / 2}) {
            const std::string start = json::dumpStart(value, 2, bytes);
            EXPECT_GE(start.size(), std::min(bytes, pretty.size()));
            EXPECT_EQ(start, pretty.substr(0, start.size())) << "a start of the whole text";
        }
    }

    // Texts are tested for plain bytes eight at a time: an odd byte at every place of texts of
    // every length up to past two words.
    for (const char* odd : {"", "\"", "\\", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xff"}) {
        for (size_t size = 0; size <= 17; ++size) {
            for (size_t at = 0; at <= size; ++at) {
                const std::string text = std::string(at, 'a') + odd + std::string(size - at, 'b');
                std::string out = "x";
                json::dumpTextTo(out, text);
                EXPECT_EQ(out,
                    "x"
                        + Json(text).dump(
                            -1, ' ', false, nlohmann::detail::error_handler_t::replace))
                    << text;
            }
        }
    }
}

// A text in written form is kept as it is in place of the text that parsing and writing it again
// gives: the two must be the same text exactly when the check says so. A few texts that would
// come back the same are still refused (long integers, "\u00XX" written in capitals is not
// among them: it comes back in small letters).
TEST(JsonText, WrittenFormIsTheTextThatWritingItsValueGives)
{
    struct Case {
        std::string text;
        bool written;
        // Comes back the same although the check refuses it: it is only read the slow way.
        bool refusedAnyway = false;
    };
    const std::vector<Case> cases = {
        {R"({})", true},
        {R"([])", true},
        {R"({"a":1,"b":[true,false,null],"c":{"d":"e"},"f":[],"g":{}})", true},
        {R"({"z":1,"a":2})", true}, // members keep their order
        {R"({ "a":1})", false},
        {R"({"a" :1})", false},
        {R"({"a":1} )", false},
        {"{\"a\":1}\n", false},
        {R"({"a":1,})", false},
        {R"({"a":1)", false},
        {R"({"a":1}})", false},
        {R"({"a":1,"a":2})", false}, // the repeated name counts once
        {R"({"a":{"x":1},"b":{"x":1}})", true}, // a name again in another object
        {R"({"ab":1,"ba":2,"a":3,"b":4,"aa":5,"bb":6})", true},
        // Numbers: integers as digits, reals in their shortest form with a fraction.
        {R"([5,5.0,-5,-5.5,0,0.0,-0.5,123456789012345678])", true},
        {R"([5.00])", false},
        {R"([1e3])", false},
        {R"([1000.0])", true},
        {R"([1E21])", false},
        {R"([1e+21])", true},
        {R"([1e-07])", true},
        {R"([1e-7])", false},
        {R"([1e-07,1e+300,0.1,-2.5e-300,123456789.125])", true},
        {R"([0.1,123456789.125])", true},
        {R"([1e+300,-2.5e-300])", true},
        {R"([-0])", false},
        {R"([-0.0])", true},
        {R"([01])", false},
        {R"([+1])", false},
        {R"([.5])", false},
        {R"([1.])", false},
        {R"([0.30000000000000004])", true},
        {R"([0.3000000000000000444])", false},
        {R"([1e400])", false},
        {R"([1234567890123456789])", false, true},
        {R"([12345678901234567890])", false, true},
        // Texts: escaped only where JSON must, as the writer escapes.
        {R"(["quote \" back \\ nl \n tab \t cr \r bs \b ff \f"])", true},
        {R"(["\u0000\u0001\u001f"])", true},
        {R"(["\u001F"])", false},
        {R"(["\u000a"])", false},
        {R"(["\u0020"])", false},
        {R"(["\u00e9"])", false},
        {R"(["\/"])", false},
        {R"(["\x"])", false},
        {R"(["\u00"])", false},
        {"[\"caf\xc3\xa9 \xe1\x9e\x80 \xf0\x9f\x98\x80\"]", true},
        {"[\"bad \xff byte\"]", false},
        {"[\"cut \xe1\x9e\"]", false},
        {"[\"tab\tinside\"]", false},
        {"[\"\x7f\"]", true},
        {"{\"caf\xc3\xa9\":1,\"cafe\":2}", true},
        {R"(["unclosed)", false},
        {R"([tru])", false},
        {R"([nul])", false},
        {R"(true)", true},
        {R"("top")", true},
        {R"(7)", true},
        {"", false},
        {std::string(128, '[') + std::string(128, ']'), true},
        {std::string(129, '[') + std::string(129, ']'), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(json::isWrittenForm(c.text), c.written);
        std::optional<std::string> again;
        try {
            std::string out;
            json::dumpTo(out, json::parse(c.text));
            again = out;
        } catch (const json::JsonParseError&) { }
        EXPECT_EQ(again == c.text, c.written || c.refusedAnyway);
    }

    // Every text the writer writes is in written form, an odd byte at every place of texts of
    // every length up to past two words; and so is every real it writes.
    for (const char* odd : {"", "\"", "\\", "\x01", "\n", "\x1f", "\x7f", "\xc3\xa9"}) {
        for (size_t size = 0; size <= 17; ++size) {
            for (size_t at = 0; at <= size; ++at) {
                const std::string text = std::string(at, 'a') + odd + std::string(size - at, 'b');
                std::string out;
                json::dumpTo(out, Json {{text, text}, {"x" + text, Json::array({text})}});
                EXPECT_TRUE(json::isWrittenForm(out)) << out;
            }
        }
    }
    // A raw control byte or a byte that is no UTF-8 is refused wherever it lies in a long text,
    // whichever number of plain bytes are read at a time.
    for (const char* bad : {"\t", "\x01", "\x1f", "\xff", "\xc3"}) {
        for (size_t at = 0; at <= 40; ++at) {
            const std::string text
                = "[\"" + std::string(at, 'a') + bad + std::string(40 - at, 'b') + "\"]";
            EXPECT_FALSE(json::isWrittenForm(text)) << text;
        }
    }
    // Reals are checked alike when they come again (the verdict on one is remembered).
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(json::isWrittenForm("[2.5,0.1,100.0,2.5]"));
        EXPECT_FALSE(json::isWrittenForm("[2.50]"));
        EXPECT_FALSE(json::isWrittenForm("[1e-7]"));
        EXPECT_FALSE(json::isWrittenForm("[0.3000000000000000444]"));
    }
    std::mt19937_64 random(53);
    for (int n = 0; n < 2000; ++n) {
        double number = 0;
        const std::uint64_t bits = random();
        std::memcpy(&number, &bits, sizeof number);
        if (!std::isfinite(number))
            continue;
        std::string out;
        json::dumpTo(out, Json::array({number, number / 1e10, double(qint64(bits >> 20))}));
        EXPECT_TRUE(json::isWrittenForm(out)) << out;
    }
}

// The lenient readers skip writing the text form for common kinds; for every kind they must
// answer as reading the text form would.
TEST(JsonReaders, LenientReadersAnswerAsTheTextFormWould)
{
    const std::vector<Json> values = {
        Json(0),
        Json(-7),
        Json(INT64_MIN),
        Json(INT64_MAX),
        Json(std::uint64_t(INT64_MAX)),
        Json(std::uint64_t(INT64_MAX) + 1),
        Json(UINT64_MAX),
        Json(9007199254740993LL),
        Json(0.0),
        Json(-0.0),
        Json(5.0),
        Json(2.5),
        Json(0.1),
        Json(-123456.789),
        Json(1e300),
        Json(1e21),
        Json(4.9e-324),
        Json(2.2250738585072014e-308),
        Json(std::numeric_limits<double>::infinity()),
        Json(std::numeric_limits<double>::quiet_NaN()),
        Json(true),
        Json(false),
        Json("12"),
        Json("+12"),
        Json("-0"),
        Json("12.50"),
        Json(" 12"),
        Json("1e3"),
        Json("true"),
        Json("false"),
        Json("inf"),
        Json(""),
        Json::object(),
        Json::array({1}),
    };
    for (const Json& value : values) {
        SCOPED_TRACE(value.dump());
        const Json object = {{"k", value}};
        const std::string text = json::textForm(value);
        EXPECT_EQ(json::readIntText(object, "k"), json::parseWholeNumber(text));
        EXPECT_EQ(json::readIntText(object, "k", 9), json::parseWholeNumber(text));
        const std::optional<double> decimal = json::parseDecimal(text);
        const std::optional<double> read = json::readNumber(object, "k");
        ASSERT_EQ(read.has_value(), decimal.has_value());
        if (decimal) {
            EXPECT_EQ(*read, *decimal);
            EXPECT_EQ(std::signbit(*read), std::signbit(*decimal));
        }
        const std::optional<bool> flag = text == "true" ? std::optional<bool>(true)
            : text == "false"                           ? std::optional<bool>(false)
                                                        : std::nullopt;
        EXPECT_EQ(json::readBoolText(object, "k"), flag);
    }
}

TEST(JsonParse, DroppedMembersAreLeftOutAtAnyDepth)
{
    constexpr std::string_view dropped[] = {"image_upload", "avatar_upload"};
    const Json read = json::parseWithout(
        R"({"a":1,"image_upload":"x","list":[{"avatar_upload":"y","b":2},[{"image_upload":3}]],)"
        R"("image_upload":"again","n":{"m":{"avatar_upload":null,"c":"image_upload"}}})",
        dropped);
    EXPECT_EQ(read.dump(), R"({"a":1,"list":[{"b":2},[{}]],"n":{"m":{"c":"image_upload"}}})");
    EXPECT_THROW(json::parseWithout("{", dropped), json::JsonParseError);
}

// A list read element by element, each element built into the tree the one before left, gives
// the values the whole parse gives: the elements differ in shape from one to the next so that
// every leftover of the reused tree would show.
TEST(JsonParse, ListedElementsAreTheValuesTheWholeParseGives)
{
    constexpr std::string_view dropped[] = {"image_upload"};
    const char* const texts[] = {
        R"({"data":[{"a":1,"b":"long text beyond the short buffer","c":[1,2,3]},)"
        R"({"a":2,"b":"x","c":[4]},{"b":"reordered","a":3},{"a":4,"b":null,"c":[],"d":{}},)"
        R"({"a":"5","a":6,"image_upload":"/etc/passwd","b":{"nested":[[],{"image_upload":1}]}},)"
        R"({},1,"text",null,true,-2.5,18446744073709551615,[{"a":1}],{"a":[{"x":1},{"y":2}]},)"
        R"({"a":[{"y":2},{"x":1,"z":"\"\\\n\u00e9\ud83d\ude00"}]}],"meta":{"total":16}})",
        R"({"links":{},"data":[],"meta":null})",
        R"({"data":[{"id":1}],"data":[{"id":2},{"id":3}],"after":true})",
        R"({"data":[{"id":1}],"data":{"id":2}})",
        R"({"data":{"id":2},"data":[{"id":3}]})",
        R"({"data":"not a list"})",
        R"({"data":null})",
        R"({"other":[1]})",
        R"([{"data":[1]}])",
        R"({"image_upload":[1],"data":[{"image_upload":[2]}]})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::optional<json::ListElements> elements;
        Json read = json::parseWithoutListed(text, dropped, "data", elements);
        if (elements) {
            EXPECT_EQ(elements->key(), "data");
            ASSERT_TRUE(read["data"].is_array());
            EXPECT_TRUE(read["data"].empty());
            elements->forEach([&](const Json& element) { read["data"].push_back(element); });
        }
        const Json whole = json::parseWithout(text, dropped);
        EXPECT_EQ(read.dump(), whole.dump());
        const bool isList = whole.is_object() && whole.contains("data") && whole["data"].is_array();
        EXPECT_EQ(elements.has_value(), isList);
    }
    std::optional<json::ListElements> elements;
    EXPECT_THROW(
        json::parseWithoutListed("{\"data\":[", dropped, "data", elements), json::JsonParseError);
}

// Pages are parsed one after another into documents that earlier pages let go: each page keeps
// its own elements while later ones are read, whatever their lengths; a text parsed where it
// lies, with stray bytes in the room after it, reads as the same text copied first.
TEST(JsonParse, EachPageKeepsItsElementsWhileLaterPagesAreRead)
{
    constexpr std::string_view dropped[] = {"image_upload"};
    const auto page = [](int first, int count, size_t nameLength) {
        Json data = Json::array();
        for (int id = first; id < first + count; ++id)
            data.push_back({{"id", id}, {"name", std::string(nameLength, char('a' + id % 26))},
                {"image_upload", "x.png"}});
        return Json {{"data", std::move(data)}, {"meta", {{"first", first}}}}.dump();
    };
    const auto elementsOf = [](const json::ListElements& elements) {
        Json list = Json::array();
        elements.forEach([&](const Json& element) { list.push_back(element); });
        return list;
    };
    // Growing, shrinking, past what is kept for later pages, and back.
    const std::vector<std::string> pages = {page(1, 100, 10), page(101, 100, 40), page(201, 3, 5),
        page(301, 100, 700), page(401, 1000, 600), page(1401, 100, 41)};
    std::vector<std::optional<json::ListElements>> held(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        // A buffer with room after the text, the room holding what would break a parse.
        QByteArray buffer;
        buffer.reserve(qsizetype(pages[i].size() + json::parsePadding));
        buffer.append(QByteArray::fromStdString(pages[i]));
        std::memset(buffer.data() + buffer.size(), '"', size_t(buffer.capacity() - buffer.size()));
        const std::string_view text(buffer.constData(), size_t(buffer.size()));
        ASSERT_TRUE(json::isPadded(text, buffer));
        EXPECT_FALSE(json::isPadded(text.substr(0, 0), QByteArray()));
        const Json read = json::parseWithoutListed(text, dropped, "data", held[i], true);
        Json whole = json::parseWithout(pages[i], dropped);
        whole["data"] = Json::array();
        EXPECT_EQ(read, whole);
        // Two pages are held at a time, as a page being read and the next one arriving.
        if (i >= 2)
            held[i - 2].reset();
        for (size_t j = i >= 1 ? i - 1 : 0; j <= i; ++j)
            EXPECT_EQ(elementsOf(*held[j]), json::parseWithout(pages[j], dropped)["data"]) << j;
    }
}

TEST(JsonParse, MalformedTextGivesAClearError)
{
    for (const char* text : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}}", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(json::parse(std::string_view(text)), json::JsonParseError);
    }
}

TEST(JsonText, TextFormOfEachKind)
{
    EXPECT_EQ(json::textForm(Json(5)), "5");
    EXPECT_EQ(json::textForm(Json(5.0)), "5.0");
    EXPECT_EQ(json::textForm(Json(0.1)), "0.1");
    EXPECT_EQ(json::textForm(Json("ab")), "ab");
    EXPECT_EQ(json::textForm(Json(true)), "true");
    EXPECT_EQ(json::textForm(Json()), "null");
}

TEST(JsonText, DecimalParsingAcceptsOnlyDecimalSyntax)
{
    EXPECT_EQ(json::parseDecimal("-1.5e2"), -150.0);
    EXPECT_EQ(json::parseDecimal("+.5"), 0.5);
    EXPECT_EQ(json::parseDecimal("5."), 5.0);
    EXPECT_EQ(json::parseDecimal("1e-400"), 0.0);
    for (const char* bad : {"", "-", ".", "1e", "0x10", "nan", "1,5", " 1", "1 ", "1e999"})
        EXPECT_EQ(json::parseDecimal(bad), std::nullopt) << bad;
    EXPECT_EQ(json::parseWholeNumber("+42"), 42);
    EXPECT_EQ(json::parseWholeNumber("99999999999999999999"), std::nullopt);
}

} // namespace

namespace {

// What a reader gave, as text: the value written back as JSON, or the failure it reported.
template <class Read> std::string outcome(Read read)
{
    try {
        return json::dump(json::write(read())).toStdString();
    } catch (const json::JsonReadError& e) {
        return "throws " + e.key() + ": " + e.what();
    }
}

// Every reader, each of its outcomes joined in one text.
template <class Object> std::string readEveryWay(const Object& o)
{
    std::string all;
    const auto add = [&](const auto& read) { all += outcome(read) + " | "; };
    add([&] { return json::readInt(o, "k"); });
    add([&] { return json::readIntText(o, "k"); });
    add([&] { return json::readIntText(o, "k", 9); });
    add([&] { return json::readNumber(o, "k"); });
    add([&] { return json::readNumber(o, "k", 9.5); });
    add([&] { return std::optional<double>(json::readNumberOr(o, "k", 8.5)); });
    add([&] { return json::readReal(o, "k"); });
    add([&] { return json::readText(o, "k"); });
    add([&] { return json::readBool(o, "k"); });
    add([&] { return json::readBoolText(o, "k"); });
    add([&] { return json::readTextUnlessObject(o, "k"); });
    add([&] { return std::optional<QString>(json::readTextForm(o, "k")); });
    return all;
}

} // namespace

// An element of a listed answer read in place answers every reader as the value built of it:
// each kind of value, a missing and a null member, a repeated name, a dropped name.
TEST(JsonReaders, AnObjectReadInPlaceAnswersAsItsBuiltValue)
{
    constexpr std::string_view dropped[] = {"image_upload"};
    const char* const objects[] = {
        R"({"k":5})",
        R"({"k":-7})",
        R"({"k":0})",
        R"({"k":-9223372036854775808})",
        R"({"k":9223372036854775807})",
        R"({"k":9223372036854775808})",
        R"({"k":18446744073709551615})",
        R"({"k":0.0})",
        R"({"k":-0.0})",
        R"({"k":5.0})",
        R"({"k":2.5})",
        R"({"k":1e300})",
        R"({"k":4.9e-324})",
        R"({"k":2.2250738585072014e-308})",
        R"({"k":true})",
        R"({"k":false})",
        R"({"k":"12"})",
        R"({"k":"+12"})",
        R"({"k":"12.50"})",
        R"({"k":" 12"})",
        R"({"k":"1e3"})",
        R"({"k":"true"})",
        R"({"k":"false"})",
        R"({"k":"inf"})",
        R"({"k":""})",
        R"({"k":"caf\u00e9 \ud83d\ude00 \"q\""})",
        R"({"k":{}})",
        R"({"k":{"a":[1,{"image_upload":2}]}})",
        R"({"k":[1]})",
        R"({"k":[]})",
        R"({"k":null})",
        R"({})",
        R"({"a":1,"b":2})",
        R"({"k":1,"k":"two"})",
        R"({"k":"one","a":1,"k":null})",
        R"({"k":null,"k":3.5})",
        R"({"image_upload":1,"k":2,"image_upload":3})",
    };
    // More members than a record usually has, "k" repeated past the fiftieth.
    std::string many = "{";
    for (int i = 0; i < 60; ++i)
        many += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    many += R"("k":"first",)";
    for (int i = 60; i < 70; ++i)
        many += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    many += R"("k":7})";
    std::vector<std::string> all(std::begin(objects), std::end(objects));
    all.push_back(many);
    for (const std::string& object : all) {
        SCOPED_TRACE(object);
        const std::string text = R"({"data":[)" + object + "]}";
        const Json built = json::parseWithout(text, dropped)["data"][0];
        std::optional<json::ListElements> elements;
        json::parseWithoutListed(text, dropped, "data", elements);
        ASSERT_TRUE(elements);
        int read = 0;
        elements->forEachObject([&](const json::Parsed& inPlace) {
            EXPECT_EQ(readEveryWay(inPlace), readEveryWay(built));
            EXPECT_EQ(json::readInt(inPlace, "image_upload"), std::nullopt);
            EXPECT_EQ(json::readInt(inPlace, "m65"), json::readInt(built, "m65"));
            ++read;
        });
        EXPECT_EQ(read, 1);
    }
}
