#pragma once

#include "presentation/order/sale_till_fixture.h"

#include "presentation/order/widgets/receipt_dialog.h"
#include "support/window_input.h"

// A sale whose answer never came, or came and could not be read: the back end may hold it as
// it went out, so the till holds it frozen until the back end's word settles it.
class SaleInDoubtTest : public SaleTillTest {
protected:
    // Butter is paid as prefilled ($2.25) and the answer is spoilt as `fault` says.
    qint64 payButterInDoubt(test::Failure::Kind fault)
    {
        const qint64 store = openSale("mart", {{"Butter", 2.25}, {"Cheddar", 3.25}});
        sale().addToCart(product("Butter"));
        firstPayment = sale().paymentUuid();
        saleUuid = sale().newOrder()->uuid.value_or(QString());
        settle();
        spoilNextSale(fault);
        pay();
        // Each spoilt answer here came and could not be read (the fake back end's closing before
        // forwarding ends the exchange with a body that does not decompress).
        EXPECT_TRUE(showsBanner(translate("order_answer_unreadable")))
            << bannerText().toStdString();
        return store;
    }

    void spoilNextSale(test::Failure::Kind fault)
    {
        test::Failure spoilt;
        spoilt.kind = fault;
        spoilt.pathContains = "/api/orders";
        spoilt.times = 1;
        backend.setFailure(spoilt);
    }

    // The sale in the cart says why it takes no change, and offers only to be sent again or
    // checked.
    void expectFrozen()
    {
        ASSERT_TRUE(test::waitUntil([&] { return shown("saleInDoubtNotice"); }));
        EXPECT_EQ(find<QLabel>("saleInDoubtNotice")->text(), translate("sale_in_doubt_frozen"));
        EXPECT_TRUE(shown("resendSale"));
        EXPECT_TRUE(shown("checkSale"));
        for (const char* hidden :
            {"payOrder", "payOrderBelow", "billOrder", "saveOrder", "discountButton", "clearCart"})
            EXPECT_FALSE(shown(hidden)) << hidden;
    }

    // The back end's only order of the store: paid in full by one payment, and the same sale.
    void expectStoredOnce(qint64 store, double total)
    {
        const std::vector<Json> stored = backend.records(store, "orders");
        ASSERT_EQ(stored.size(), 1u);
        const Json& order = stored.front();
        EXPECT_EQ(order["uuid"], saleUuid.toStdString());
        EXPECT_DOUBLE_EQ(order["total"].get<double>(), total);
        EXPECT_DOUBLE_EQ(order["received_amount"].get<double>(), total);
        EXPECT_EQ(order["status"], "A");
        ASSERT_EQ(order["payments"].size(), 1u) << order.dump();
        EXPECT_EQ(order["payments"][0]["uuid"], firstPayment.toStdString());
        EXPECT_EQ(order["user_id"], ownerId);
    }

    void closeReceipt()
    {
        ReceiptDialog* receipt = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            receipt = window->findChild<ReceiptDialog*>();
            return receipt && receipt->isVisible();
        }));
        receipt->reject();
        ASSERT_TRUE(test::waitUntil([&] { return !window->findChild<ReceiptDialog*>(); }));
    }

    QString firstPayment;
    QString saleUuid;
};
