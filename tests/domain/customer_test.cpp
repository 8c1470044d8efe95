/*
 * Checks Customer and TableModel reading and writing. It covers which number forms are accepted,
 * how dates are written back in day/month/year form, how email and phone are joined, and which
 * sync marks ask for syncing. TableModel reading is strict and throws on a value of the wrong
 * type.
 */
#include <gtest/gtest.h>

#include "domain/entities/customer.h"
#include "domain/entities/table_model.h"

namespace {

Customer customer(const char* text)
{
    return Customer::fromJson(json::parse(std::string_view(text)));
}

TEST(CustomerRecord, LenientNumbersAndIgnoredAvatarObject)
{
    // An id and store_id given as text are read as whole numbers, and an avatar object is skipped
    // rather than failing the read.
    const Customer c = customer(R"({"id":"15","avatar":{"path":"x"},"name":"Dara",)"
                                R"("user_id":3.0,"store_id":"2"})");
    EXPECT_EQ(c.id, 15);
    EXPECT_FALSE(c.avatar);
    EXPECT_EQ(c.name, QStringLiteral("Dara"));
    EXPECT_FALSE(c.userId); // a real is no whole number
    EXPECT_EQ(c.storeId, 2);
    // A real such as 15.0 leaves id unset even though its value is whole.
    EXPECT_FALSE(customer(R"({"id":15.0})").id);
    EXPECT_THROW(customer(R"({"name":5})"), json::JsonReadError);
    EXPECT_THROW(customer(R"({"avatar":5})"), json::JsonReadError);
}

TEST(CustomerRecord, DatesAreWrittenInDisplayForm)
{
    // An ISO timestamp is rewritten as day/month/year with the time. A value already in that form
    // is kept, and text that is no date is written unchanged.
    const Json written = customer(R"({"created_at":"2024-05-01T10:20:30.000000Z",)"
                                  R"("updated_at":"01/05/2024 10:20:30","deleted_at":"soon"})")
                             .toJson();
    EXPECT_EQ(written["created_at"], "01/05/2024 10:20:30");
    EXPECT_EQ(written["updated_at"], "01/05/2024 10:20:30");
    EXPECT_EQ(written["deleted_at"], "soon");
    // After a JSON round trip, unset dates come back as empty strings rather than unset, and no
    // user key is written.
    const Customer copy = json::copyOf(customer("{}"));
    EXPECT_EQ(copy.createdAt, QString());
    EXPECT_EQ(copy.updatedAt, QString());
    EXPECT_EQ(copy.deletedAt, QString());
    EXPECT_FALSE(copy.toJson().contains("user"));
}

TEST(CustomerRecord, EmailPhoneAndSyncMark)
{
    struct Case {
        std::optional<QString> email, phone;
        QString text;
    };
    // Present parts are joined by ", ", and an unset or empty part is left out along with its
    // separator.
    for (const Case& c : std::vector<Case> {
             {QStringLiteral("a@b.c"), QStringLiteral("012"), QStringLiteral("a@b.c, 012")},
             {QStringLiteral("a@b.c"), std::nullopt, QStringLiteral("a@b.c")},
             {std::nullopt, QStringLiteral("012"), QStringLiteral("012")},
             {QString(), QStringLiteral("012"), QStringLiteral("012")},
             {std::nullopt, std::nullopt, QString()},
         }) {
        Customer person;
        person.email = c.email;
        person.phone = c.phone;
        EXPECT_EQ(person.getEmailPhone(), c.text);
    }
    // Only the exact lowercase marks create, update and delete ask for syncing, so "Create" does
    // not.
    for (const auto& [mark, sync] : std::vector<std::pair<std::optional<QString>, bool>> {
             {QStringLiteral("create"), true}, {QStringLiteral("update"), true},
             {QStringLiteral("delete"), true}, {QStringLiteral("Create"), false},
             {QStringLiteral("done"), false}, {std::nullopt, false}}) {
        Customer person;
        person.syncType = mark;
        EXPECT_EQ(person.shouldSync(), sync);
    }
}

TEST(TableRecord, StrictReading)
{
    for (const char* bad : {R"({"id":"1"})", R"({"person_count":"4"})", R"({"status":1})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TableModel::fromJson(json::parse(std::string_view(bad))), json::JsonReadError);
    }
    const TableModel t
        = TableModel::fromJson(json::parse(std::string_view(R"({"created_at":"2024-05-01"})")));
    // A date without a time is shown with 00:00:00.
    EXPECT_EQ(t.formattedCreatedAt(), QStringLiteral("01/05/2024 00:00:00"));
}

} // namespace
