/*
 * Checks lostCreate::settle, which decides whether a failed send was a create whose answer went
 * missing and, if so, asks a lookup by uuid whether the back end kept it. Each case hands settle a
 * lost flag, the sent record, a find coroutine that counts its calls and an adopt callback that
 * counts adoptions. The test then compares settle's answer and the record's id afterwards with the
 * case.
 */
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QString>

#include "core/store/lost_create.h"
#include "support/await.h"

namespace {

struct LostCreateRecord {
    std::optional<qint64> id;
    std::optional<QString> uuid;
};

// A back end that has stored the record with uuid "u-1" as id 41.
QCoro::Task<std::shared_ptr<LostCreateRecord>> lostCreateFind(QString uuid, int* asked)
{
    // The count goes up before the uuid is checked, so a lookup that finds nothing still counts as
    // one question.
    ++*asked;
    if (uuid != QStringLiteral("u-1"))
        co_return std::shared_ptr<LostCreateRecord>();
    // Only "u-1" is known, stored as id 41; any other uuid gets an empty pointer back.
    co_return std::make_shared<LostCreateRecord>(LostCreateRecord {41, uuid});
}

} // namespace

// Only a create whose answer was lost is looked up again; found, it becomes the record edited.
TEST(LostCreate, OnlyALostCreateIsLookedUpAndAFoundOneTakesTheStoredId)
{
    // A record that already has an id (7) is an edit and is never looked up, and one with no uuid
    // cannot be looked up. Only a lost create with a uuid asks find once and settles, found or
    // not.
    const struct {
        const char* name;
        bool lost;
        std::optional<qint64> id;
        std::optional<QString> uuid;
        bool settled;
        bool asks;
        std::optional<qint64> idAfter;
    } cases[] = {
        {"another failure", false, std::nullopt, QStringLiteral("u-1"), false, false, std::nullopt},
        {"an edit", true, 7, QStringLiteral("u-1"), false, false, 7},
        {"no uuid to find it by", true, std::nullopt, std::nullopt, false, false, std::nullopt},
        {"stored", true, std::nullopt, QStringLiteral("u-1"), true, true, 41},
        {"never stored", true, std::nullopt, QStringLiteral("u-2"), true, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sent = std::make_shared<LostCreateRecord>(LostCreateRecord {c.id, c.uuid});
        int asked = 0;
        int adopted = 0;
        const auto find
            = [&asked](QString uuid) { return lostCreateFind(std::move(uuid), &asked); };
        const auto adopt = [&adopted] { ++adopted; };
        const bool settled = test::await(lostCreate::settle(c.lost, sent, find, adopt));
        EXPECT_EQ(settled, c.settled);
        EXPECT_EQ(asked, c.asks ? 1 : 0);
        EXPECT_EQ(sent->id, c.idAfter);
        // Adopt runs only when find was asked and gave an id: the stored row ends with id 41 and
        // one adoption, the never-stored row with none.
        EXPECT_EQ(adopted, c.asks && c.idAfter ? 1 : 0);
    }
}
