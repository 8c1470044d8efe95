#include "presentation/order/sale_till_fixture.h"

#include <QAction>
#include <QLineEdit>

#include "core/printing/print_blocks.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/printable_view.h"
#include "core/widgets/record_list.h"
#include "presentation/order/printables_fixture.h"
#include "presentation/order/widgets/receipt_dialog.h"
#include "presentation/user/store/user_store.h"

namespace {

// The owner has opened the sale screen, then checks out, and a clerk of the sale role checks in
// on the same terminal: every sale is the account's that rings it.
class SaleAfterCheckInTest : public SaleTillTest {
protected:
    void clerkChecksIn()
    {
        find<QAction>("check_out")->trigger();
        ASSERT_TRUE(reaches(Routes::checkIn));
        click("refreshButton");
        auto* list = find<RecordTableView>("staffList");
        ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 2; }));
        const auto& staff = *locator.get<UserStore>().storeUsersResponse()->data;
        const auto clerk = std::find_if(
            staff.begin(), staff.end(), [&](const auto& member) { return member->id == clerkId; });
        ASSERT_NE(clerk, staff.end());
        const int row = int(clerk - staff.begin());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
            list->visualRect(list->model()->index(row, 0)).center());
        ConfirmDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = screen()->findChild<ConfirmDialog*>(QStringLiteral("checkInDialog"));
            return dialog && dialog->isVisible();
        }));
        QTest::keyClicks(
            dialog->findChild<TextFieldWidget*>(QStringLiteral("checkInPassword"))->lineEdit(),
            clerkPassword);
        test::clickThrough(dialog->confirmButton());
        ASSERT_TRUE(reaches(QStringLiteral("/home")));
        ASSERT_TRUE(test::waitUntil([&] {
            const auto user = locator.get<CurrentContext>().user();
            return user && user->id == clerkId;
        }));
    }

    // The receipt shown for the sale just paid: who sold it.
    QStringList receiptEmployee()
    {
        ReceiptDialog* receipt = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            receipt = window->findChild<ReceiptDialog*>();
            return receipt && receipt->isVisible();
        }));
        if (!receipt)
            return {};
        const auto* paper = receipt->findChild<PrintableView*>();
        const std::vector<QStringList> rows
            = test::textsOf(paper->blockLayout().blocks(), "employee");
        receipt->reject();
        EXPECT_TRUE(test::waitUntil([&] { return !window->findChild<ReceiptDialog*>(); }));
        return rows.empty() ? QStringList() : rows.front();
    }
};

TEST_F(SaleAfterCheckInTest, TheFirstSaleAfterACheckInIsTheClerks)
{
    const qint64 store = openSale("mart", {{"Tea", 1.5}});
    backend.addMember(store, clerkId, "sale");
    settle();
    navigator()->pop();
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    ASSERT_NO_FATAL_FAILURE(clerkChecksIn());

    for (int sale = 1; sale <= 2; ++sale) {
        openFromHome(Routes::pos);
        ASSERT_TRUE(gridShows(1));
        this->sale().addToCart(product("Tea"));
        ASSERT_NO_FATAL_FAILURE(pay());
        EXPECT_EQ(
            receiptEmployee(), (QStringList {translate("employee"), QStringLiteral("Sokha Clerk")}))
            << "sale " << sale;
        navigator()->pop();
        ASSERT_TRUE(reaches(QStringLiteral("/home")));
    }

    const std::vector<Json> stored = backend.records(store, "orders");
    ASSERT_EQ(stored.size(), 2u);
    for (const Json& order : stored) {
        EXPECT_EQ(order["user_id"], clerkId) << order.dump();
        EXPECT_EQ(order["user"]["name"], "Sokha Clerk") << order.dump();
        ASSERT_EQ(order["payments"].size(), 1u);
        EXPECT_EQ(order["payments"][0]["user_id"], clerkId) << order.dump();
    }
    for (const test::RecordedRequest& sent : requestsTo("POST", "/api/orders"))
        EXPECT_EQ(sent.json["user_id"], clerkId) << sent.json.dump();
}

} // namespace
