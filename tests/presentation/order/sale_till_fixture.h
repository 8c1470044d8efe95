#pragma once

#include "presentation/signed_in_fixture.h"

#include <QDialog>
#include <QLabel>

#include "core/i18n/app_localizations.h"
#include "core/local_db/local_database_client.h"
#include "presentation/order/sale_stores.h"
#include "presentation/order/widgets/payment_dialog.h"
#include "support/window_input.h"

// The owner's store entered and the sale screen open, as a cashier meets it: products on the
// grid, the cart, the payment dialog; the program started again over the same folder.
class SaleTillTest : public SignedInStoreTest, protected SaleStores {
protected:
    // The owner's store of the type with the products (name and price), entered; the sale
    // screen open once its grid shows them.
    qint64 openSale(const char* type, const std::vector<std::pair<const char*, double>>& products)
    {
        const qint64 store = addOwnStore("Night Market", type);
        for (const auto& [name, price] : products)
            backend.add(store, "products", Json {{"name", name}, {"price", price}, {"status", 1}});
        enter(store);
        openFromHome(Routes::pos);
        EXPECT_TRUE(gridShows(products.size()));
        return store;
    }

    // The owner's store of the type, with a water at 0.5, entered; the sale screen open with two
    // waters in the cart.
    qint64 openSaleWithTwoWaters(const char* type)
    {
        const qint64 store = openSale(type, {{"Water", 0.5}});
        sale().addToCart(productStore().saleProducts()->data->front(), {}, 2);
        return store;
    }

    bool gridShows(std::size_t count)
    {
        return test::waitUntil([&] {
            const auto& products = productStore().saleProducts();
            return products && products->data && products->data->size() >= count;
        });
    }

    // The sale screen's product of that name, as its grid holds it.
    std::shared_ptr<Product> product(const char* name)
    {
        const auto& products = productStore().saleProducts();
        if (products && products->data) {
            for (const auto& product : *products->data)
                if (product && product->name == QString::fromLatin1(name))
                    return product;
        }
        ADD_FAILURE() << "no product " << name;
        return nullptr;
    }

    // The cashier presses Pay; the payment dialog opens.
    PaymentDialog* openPayment()
    {
        clickShown(shown("payOrder") ? "payOrder" : "payOrderBelow");
        PaymentDialog* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            dialog = window->findChild<PaymentDialog*>();
            return dialog && dialog->isVisible();
        }));
        return dialog;
    }

    void pay()
    {
        PaymentDialog* dialog = openPayment();
        ASSERT_TRUE(dialog);
        test::clickThrough(dialog->confirmButton());
    }

    // A button of the sale screen, pressed only when the cashier can see it.
    void clickShown(const char* name)
    {
        QWidget* button = screen()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isVisible())
            << name << " on " << navigator()->currentRoute().toStdString();
        test::clickThrough(button);
    }

    bool shown(const char* name) const
    {
        QWidget* widget = screen()->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    }

    // Once the sale screen has loaded what it shows.
    void payWithRevokedToken()
    {
        settle();
        backend.revokeTokens();
        ASSERT_NO_FATAL_FAILURE(pay());
        ASSERT_TRUE(reaches(Routes::login));
    }

    void signInAgainOnStoreList()
    {
        type("identifierField", ownerEmail);
        type("passwordField", ownerPassword);
        click("loginButton");
        ASSERT_TRUE(reaches(Routes::storeList));
    }

    static qint64 localOrders()
    {
        return test::await(locator.get<LocalDatabaseClient>().collection("orders").count());
    }
    static qint64 keptInDoubt()
    {
        return test::await(
            locator.get<LocalDatabaseClient>().collection("writes_in_doubt").count());
    }

    // The program ends here (closed, or crashed) and starts again over the same database and
    // preferences, with the back end at `baseUrl` (the fake back end's by default).
    void startAgain(std::optional<QString> baseUrl = std::nullopt)
    {
        window.reset();
        graph.rebuild(baseUrl.value_or(backend.baseUrl()), true, true);
        showApp();
    }
};
