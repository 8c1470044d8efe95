#include "presentation/session_fixture.h"

#include <QPushButton>
#include <QToolButton>

#include "presentation/store/store/store_store.h"
#include "presentation/store/store_list_screen.h"
#include "utils/widgets/routes.h"

// The owner's own mart, and a shop of somebody else where the owner only sells.
class StoreSearchTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        otherShop = backend.addStore(
            Json {{"name", "Clerk's Corner Shop"}, {"store_type", "shop"}}, clerkId);
        backend.addMember(otherShop, ownerId, "sale");
        build();
        showApp();
        type("identifierField", ownerEmail);
        type("passwordField", ownerPassword);
        click("loginButton");
        ASSERT_TRUE(reaches(Routes::storeList));
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& stores = locator.get<StoreStore>().storesResponse();
            return stores && stores->data && stores->data->size() == 2;
        }));
        ASSERT_TRUE(test::waitUntil([&] { return rowActions(storeId) && rowActions(otherShop); }));
    }

    QWidget* rowActions(qint64 id) const
    {
        const auto& stores = *locator.get<StoreStore>().storesResponse()->data;
        for (size_t row = 0; row < stores.size(); ++row) {
            if (stores[row]->id == id)
                return screen()->findChild<QWidget*>(QStringLiteral("cell_%1_6").arg(row));
        }
        return nullptr;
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
    const Case cases[] = {{"own mart", storeId, true}, {"shop where one sells", otherShop, false}};
    for (const Case& c : cases) {
        ASSERT_EQ(navigator()->currentRoute(), Routes::storeList) << c.name;
        QWidget* actions = rowActions(c.id);
        ASSERT_TRUE(actions) << c.name;
        EXPECT_EQ(
            actions->findChild<QPushButton*>(QStringLiteral("editButton")) != nullptr, c.mayEdit)
            << c.name;

        QTest::mouseClick(find<QToolButton>("searchButton"), Qt::LeftButton);
        auto* search = screen()->findChild<QWidget*>(QStringLiteral("storeSearchPage"));
        ASSERT_TRUE(search && search->isVisible()) << c.name;
        auto* entry = search->findChild<QWidget*>(QStringLiteral("searchEntry_%1").arg(c.id));
        ASSERT_TRUE(entry) << c.name;
        QTest::mouseClick(entry, Qt::LeftButton);
        test::processPending();
        EXPECT_EQ(navigator()->currentRoute() == QStringLiteral("/store_cu"), c.mayEdit) << c.name;
        if (navigator()->currentRoute() != Routes::storeList)
            navigator()->pop();
        if (auto* open = screen()->findChild<QWidget*>(QStringLiteral("storeSearchPage")))
            QTest::mouseClick(
                open->findChild<QToolButton*>(QStringLiteral("searchBack")), Qt::LeftButton);
        // The closed page goes with the next turn of the event loop; the next round looks for
        // a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
