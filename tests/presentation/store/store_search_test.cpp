/*
 * Signs the owner in with two stores in the list: their own mart, and a shop of clerkId where they
 * are only a "sale" member. It then checks that the list's search narrows rows locally, and that
 * it opens the edit form only for a store whose row offers editing. SetUp waits for both the
 * stores response and each row's login action, so every case starts with both rows built.
 */
#include "presentation/session_fixture.h"

#include <QLineEdit>
#include <QToolButton>

#include "core/widgets/record_search_page.h"
#include "core/widgets/routes.h"
#include "presentation/store/store/store_store.h"
#include "presentation/store/store_list_screen.h"
#include "support/store_rows.h"

// The owner's own mart, and a shop of somebody else where the owner only sells.
class StoreSearchTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The shop belongs to clerkId. Adding ownerId as a "sale" member puts it in the owner's
        // list, but without an edit action.
        otherShop = backend.addStore(
            Json {{"name", "Clerk's Corner Shop"}, {"store_type", "shop"}}, clerkId);
        backend.addMember(otherShop, ownerId, "sale");
        build();
        showApp();
        type("identifierField", ownerEmail);
        type("passwordField", ownerPassword);
        click("loginButton");
        ASSERT_TRUE(reaches(Routes::storeList));
        // The response can hold two stores before the rows exist, and the test finds rows by their
        // actions, so both waits are needed.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& stores = locator.get<StoreStore>().storesResponse();
            return stores && stores->data && stores->data->size() == 2;
        }));
        ASSERT_TRUE(test::waitUntil([&] {
            return test::storeAction(screen(), storeId, "login")
                && test::storeAction(screen(), otherShop, "login");
        }));
    }

    qint64 otherShop = 0;
};

TEST_F(StoreSearchTest, SearchOpensTheFormOnlyWhereTheListOffersEditing)
{
    struct Case {
        const char* name;
        qint64 id;
        bool mayEdit;
    };
    // Each case must start on the store list. The end of the loop body goes back there and closes
    // the search page.
    const Case cases[] = {{"own mart", storeId, true}, {"shop where one sells", otherShop, false}};
    for (const Case& c : cases) {
        ASSERT_EQ(navigator()->currentRoute(), Routes::storeList) << c.name;
        EXPECT_EQ(test::storeAction(screen(), c.id, "edit").has_value(), c.mayEdit) << c.name;

        QTest::mouseClick(find<QToolButton>("searchButton"), Qt::LeftButton);
        auto* search = screen()->findChild<RecordSearchPage*>(QStringLiteral("recordSearchPage"));
        ASSERT_TRUE(search && search->isVisible()) << c.name;
        // Typing narrows the rows to the stores whose name holds the text; no request goes out.
        backend.clearRequests();
        QTest::keyClicks(search->queryField(), QStringLiteral("corner"));
        auto* results = search->results();
        auto* model = dynamic_cast<RecordTableModel<StoreModel>*>(results->model());
        ASSERT_TRUE(model);
        // Both names hold "corner", so two rows stay; only the shop holds "clerk", so one row
        // stays after the second query.
        ASSERT_TRUE(test::waitUntil([&] { return model->rowCount() == 2; })) << c.name;
        search->queryField()->clear();
        QTest::keyClicks(search->queryField(), QStringLiteral("clerk"));
        ASSERT_TRUE(test::waitUntil([&] { return model->rowCount() == 1; })) << c.name;
        search->queryField()->clear();
        EXPECT_TRUE(backend.requests().empty());
        int row = 0;
        // No row order is assumed: the row is found by record id once the cleared query shows
        // every store again.
        while (row < model->rowCount() && model->recordAt(row)->id != c.id)
            ++row;
        ASSERT_LT(row, model->rowCount()) << c.name;
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
            results->visualRect(model->index(row, model->columnOf(QStringLiteral("summary"))))
                .center());
        test::processPending();
        // Where the row offers no edit action, the click leaves the route on the store list.
        EXPECT_EQ(navigator()->currentRoute() == Routes::storeCu, c.mayEdit) << c.name;
        // Pops only when the click navigated, so the store list stays under it for the next case.
        if (navigator()->currentRoute() != Routes::storeList)
            navigator()->pop();
        if (auto* open = screen()->findChild<QWidget*>(QStringLiteral("recordSearchPage")))
            QTest::mouseClick(
                open->findChild<QToolButton*>(QStringLiteral("searchBack")), Qt::LeftButton);
        // The closed page goes with the next turn of the event loop; the next round looks for
        // a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
