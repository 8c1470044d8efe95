/*
 * Checks the list envelope that answers share: a data list with links and meta. It also covers the
 * local pagination builder, user records and their search, the sign-in answers, and currency
 * reading and conversion. List shape and page numbers are read strictly and throw
 * json::JsonReadError on a wrong JSON type. Several tests compare dumped text byte for byte, so
 * the key order that toJson writes is part of what is checked.
 */
#include <gtest/gtest.h>

#include "domain/entities/currency.h"
#include "domain/entities/pagination.h"
#include "domain/entities/user.h"
#include "support/json_text.h"

namespace {

using test::parse;

TEST(PaginationData, PagesOfFifty)
{
    struct Case {
        qint64 page, total, lastPage;
        std::optional<QString> prev, next;
    };
    // Pages hold 50, and lastPage is the total over 50 rounded up: 120 gives 3, while 51 and 100
    // both give 2. prev is the page before, as text, from page 2 on. next is the page after, up to
    // lastPage.
    const std::vector<Case> cases = {
        {1, 50, 1, std::nullopt, std::nullopt},
        {2, 120, 3, QStringLiteral("1"), QStringLiteral("3")},
        {3, 120, 3, QStringLiteral("2"), std::nullopt},
        {1, 100, 2, std::nullopt, QStringLiteral("2")},
        {1, 51, 2, std::nullopt, QStringLiteral("2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const Pagination p = getPaginationData(c.page, c.total);
        EXPECT_EQ(p.meta.lastPage, c.lastPage);
        EXPECT_EQ(p.meta.perPage, 50);
        EXPECT_EQ(p.meta.currentPage, c.page);
        EXPECT_EQ(p.meta.total, c.total);
        EXPECT_EQ(p.links.prev, c.prev);
        EXPECT_EQ(p.links.next, c.next);
        // This builder leaves first, last, from and to unset in each case here.
        EXPECT_FALSE(p.links.first || p.links.last || p.meta.from || p.meta.to);
    }
}

TEST(ListEnvelope, NullListStaysAbsentAndEmptyListStaysEmpty)
{
    // A null list stays unset and is not written, while an empty list is kept and written as [].
    const auto absent = UsersResponse::fromJson(parse(R"({"data":null})"));
    EXPECT_FALSE(absent.data.has_value());
    EXPECT_FALSE(absent.toJson().contains("data"));
    const auto empty = UsersResponse::fromJson(parse(R"({"data":[]})"));
    ASSERT_TRUE(empty.data.has_value());
    EXPECT_EQ(json::dump(empty.toJson()), QByteArray(R"({"data":[]})"));
}

TEST(ListEnvelope, TextPageNumberFailsTheWholeAnswer)
{
    // A page number given as text, a number inside the user list, or an object where the list
    // belongs each fail the whole answer.
    EXPECT_THROW(UsersResponse::fromJson(parse(R"({"data":[],"meta":{"current_page":"2"}})")),
        json::JsonReadError);
    EXPECT_THROW(UsersResponse::fromJson(parse(R"({"data":[1]})")), json::JsonReadError);
    EXPECT_THROW(UsersResponse::fromJson(parse(R"({"data":{}})")), json::JsonReadError);
}

TEST(ListEnvelope, RoundTripKeepsOrder)
{
    const char* text
        = R"({"data":[],"links":{"first":"a","last":null,"prev":null,"next":"2"},)"
          R"("meta":{"current_page":1,"from":1,"last_page":3,"links":[{"url":null,)"
          R"("label":"1","active":true}],"path":"p","per_page":15,"to":15,"total":40}})";
    // Reading and writing again must give back the same text, so each key, null ones included,
    // keeps its place.
    EXPECT_EQ(json::dump(UsersResponse::fromJson(parse(text)).toJson()), QByteArray(text));
}

TEST(UsersSearch, MatchesNameEmailOrPhoneIgnoringCase)
{
    const auto users = UsersResponse::fromJson(parse(
        R"({"data":[{"name":"Dana"},{"email":"jan@x.io"},{},{"name":"Bob","phone":"012"}]})"));
    // Matching ignores case and looks in name, email and phone, so "AN" finds the name and the
    // email address, kept in list order.
    const auto found = users.search(QStringLiteral("AN"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->name, QStringLiteral("Dana"));
    EXPECT_EQ(found[1]->email, QStringLiteral("jan@x.io"));
    // An empty query matches every user, even one with no fields, and a response with no list
    // matches nothing.
    EXPECT_EQ(users.search(QString()).size(), 4u);
    EXPECT_TRUE(UsersResponse().search(QStringLiteral("a")).empty());
}

TEST(UserRecord, LenientIdsAndDisplayForms)
{
    // An id and balance given as text are read as numbers, while has_password and name are strict.
    const User u = User::fromJson(parse(R"({"id":"12","balance":"3.5","status":1})"));
    EXPECT_EQ(u.id, 12);
    EXPECT_EQ(u.balance, 3.5);
    EXPECT_EQ(u.status, 1);
    EXPECT_THROW(User::fromJson(parse(R"({"has_password":1})")), json::JsonReadError);
    EXPECT_THROW(User::fromJson(parse(R"({"name":5})")), json::JsonReadError);

    // The balance gets a dollar sign, thousands separators and at most two decimals, rounded
    // (0.129 gives "$0.13"), with no trailing zeros. A minus sign goes before the symbol, and an
    // unset balance shows "$0".
    const std::vector<std::pair<std::optional<double>, QString>> balances
        = {{1234.5, QStringLiteral("$1,234.5")}, {1000.0, QStringLiteral("$1,000")},
            {0.129, QStringLiteral("$0.13")}, {std::nullopt, QStringLiteral("$0")},
            {-12.5, QStringLiteral("-$12.5")}};
    for (const auto& [balance, text] : balances) {
        User b;
        b.balance = balance;
        EXPECT_EQ(b.getFormatedBalance(), text);
    }

    User contact;
    EXPECT_EQ(contact.getEmailPhone(), QString());
    contact.phone = QStringLiteral("012");
    EXPECT_EQ(contact.getEmailPhone(), QStringLiteral("012"));
    contact.email = QStringLiteral("a@b.c");
    EXPECT_EQ(contact.getEmailPhone(), QStringLiteral("a@b.c, 012"));
    contact.phone.reset();
    EXPECT_EQ(contact.getEmailPhone(), QStringLiteral("a@b.c"));
}

TEST(UserRecord, RoundTripWritesElevenKeysInOrder)
{
    // All eleven keys are written, null ones too, in this order, and 2.0 stays a real.
    const char* text = R"({"id":3,"balance":2.0,"name":"Ann","email":null,"password":null,)"
                       R"("has_password":true,"phone":"1","status":1,"created_at":null,)"
                       R"("uuid":null,"telegram_user_id":null})";
    const Json written = User::fromJson(parse(text)).toJson();
    EXPECT_EQ(written.size(), 11u);
    EXPECT_EQ(json::dump(written), QByteArray(text));
}

TEST(SignInAnswers, UserUnderItsOwnKey)
{
    // LoginResponse takes its user from "data" and its token on its own, so without a token that
    // stays unset.
    const auto login = LoginResponse::fromJson(parse(R"({"token":"t","data":{"id":1}})"));
    ASSERT_TRUE(login.data);
    EXPECT_EQ(login.data->id, 1);
    EXPECT_FALSE(LoginResponse::fromJson(parse(R"({"data":{}})")).token);
    // RegisterResponse reads its user only from "user", so a user under "data" is not found.
    const auto misplaced = RegisterResponse::fromJson(parse(R"({"token":"t","data":{"id":1}})"));
    EXPECT_FALSE(misplaced.user);
    EXPECT_TRUE(RegisterResponse::fromJson(parse(R"({"user":{"id":1}})")).user);
}

TEST(CurrencyRecord, ReadingWritingAndConversion)
{
    const Currency riel = Currency::fromJson(parse(R"({"id":2,"rate":"4100"})"));
    EXPECT_EQ(riel.rate, 4100.0);
    EXPECT_FALSE(Currency::fromJson(parse(R"({"id":2})")).rate);
    EXPECT_THROW(Currency::fromJson(parse(R"({"id":"2"})")), json::JsonReadError);

    // makeNew sets only position, to "before", and writes every other key as null.
    EXPECT_EQ(json::dump(Currency::makeNew().toJson()),
        QByteArray(R"({"id":null,"name":null,"code":null,"symbol":null,"rate":null,)"
                   R"("position":"before","created_at":null})"));

    Currency dollar;
    dollar.rate = 1.0;
    // The amount is multiplied by the target rate over the source rate: 10 × 4100 / 1 = 41000, and
    // back, 41000 × 1 / 4100 = 10. With a null currency on either side, the result here matches a
    // rate of 1 on that side.
    EXPECT_DOUBLE_EQ(convertCurrency(10.0, &dollar, &riel), 41000.0);
    EXPECT_DOUBLE_EQ(convertCurrency(41000.0, &riel, &dollar), 10.0);
    EXPECT_DOUBLE_EQ(convertCurrency(10.0, nullptr, &riel), 41000.0);
    EXPECT_DOUBLE_EQ(convertCurrency(10.0, &dollar, nullptr), 10.0);

    const auto list = CurrenciesResponse::fromJson(parse(R"({})"));
    EXPECT_FALSE(list.data.has_value());
}

} // namespace
