#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrlQuery>

#include "core/http/api_client.h"
#include "core/http/interceptor.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/record_list.h"
#include "core/widgets/routes.h"
#include "presentation/context/current_context.h"
#include "presentation/order/pos_screen.h"
#include "presentation/order/sale_stores.h"
#include "presentation/order/widgets/add_to_cart_dialog.h"
#include "presentation/product/catalogue_fixture.h"
#include "presentation/product/product_cu_screen.h"
#include "presentation/product/store/product_store.h"
#include "presentation/widgets/product_grid.h"
#include "utils/widgets/notification_banner.h"
#include <functional>

#include <QScrollBar>
#include <QSignalSpy>

#include "presentation/order/widgets/cart_line_dialog.h"
#include "presentation/order/widgets/cart_panel.h"
#include "presentation/order/widgets/discount_dialog.h"
#include "utils/helpers.h"

// The paths of the requests in the order the program starts them (the back end may receive
// parallel requests in another order).
class RequestOrder : public Interceptor {
public:
    QCoro::Task<void> onRequest(ApiRequest& request) override
    {
        paths.push_back(request.url.path().toStdString());
        co_return;
    }
    std::vector<std::string> paths;
};

// The value of a query key as it travelled: absent when missing, empty for a bare key.
inline std::optional<std::string> queryValue(const std::string& raw, const std::string& key)
{
    size_t start = 0;
    while (start <= raw.size()) {
        const size_t end = std::min(raw.find('&', start), raw.size());
        const std::string part = raw.substr(start, end - start);
        const size_t equals = part.find('=');
        if (part.substr(0, equals) == key)
            return equals == std::string::npos ? std::string() : part.substr(equals + 1);
        start = end + 1;
    }
    return std::nullopt;
}

// The sale screen against the fake back end: a mart with two categories (one hidden) and four
// products (plain, two sale variants, one sale variant, a variant not for sale).
class PosScreenTest : public CatalogueScreenTest, protected SaleStores {
protected:
    void SetUp() override
    {
        CatalogueScreenTest::SetUp();
        if (seedCategories()) {
            drinks = backend.add(
                storeId, "categories", Json {{"name", "Drinks"}, {"displays_on_pos", true}});
            backend.add(
                storeId, "categories", Json {{"name", "Hidden"}, {"displays_on_pos", false}});
        }
        addProduct(Json {{"name", "Water"}, {"uuid", "water"}, {"price", 0.5}, {"quantity", 40}});
        addProduct(Json {{"name", "Latte"}, {"uuid", "latte"}, {"barcode", "111"}, {"price", 2.0},
            {"category_id", drinks},
            {"variants",
                Json::array({Json {{"id", 21}, {"uuid", "latte-s"}, {"name", "Small"},
                                 {"barcode", "222"}, {"price", 2.0}, {"is_sale", true}},
                    Json {{"id", 22}, {"uuid", "latte-l"}, {"name", "Large"}, {"barcode", "333"},
                        {"price", 3.0}, {"is_sale", true}}})}});
        addProduct(Json {{"name", "Glass"}, {"uuid", "glass"}, {"price", 1.0},
            {"variants",
                Json::array({Json {{"id", 31}, {"uuid", "glass-v"}, {"name", "Tall"},
                    {"barcode", "444"}, {"is_sale", true}}})}});
        addProduct(Json {{"name", "Cookie"}, {"uuid", "cookie"}, {"price", 1.2},
            {"variants",
                Json::array({Json {
                    {"id", 41}, {"uuid", "cookie-v"}, {"name", "Box"}, {"is_sale", false}}})}});
    }

    void addProduct(Json product)
    {
        product["status"] = 1;
        if (!product.contains("type"))
            product["type"] = 1;
        product["updated_at"] = "2026-01-01 10:00:00";
        backend.add(storeId, "products", std::move(product));
    }

    virtual bool seedCategories() const { return true; }

    std::unique_ptr<PosScreen> openPos(int width = 1600)
    {
        auto pos = std::make_unique<PosScreen>();
        pos->resize(width, 900);
        pos->show();
        EXPECT_TRUE(test::waitUntil([&] { return loadedProducts() >= 4; })) << loadedProducts();
        return pos;
    }
    size_t loadedProducts()
    {
        const auto& response = productStore().saleProducts();
        return response && response->data ? response->data->size() : 0;
    }
    static int rowOf(ProductGrid* grid, const char* name)
    {
        for (int row = 0; row < grid->gridModel()->rowCount(); ++row) {
            if (grid->gridModel()->product(row)->name == QString::fromLatin1(name))
                return row;
        }
        return -1;
    }
    void tap(ProductGrid* grid, const char* name)
    {
        const int row = rowOf(grid, name);
        ASSERT_GE(row, 0) << name;
        ASSERT_TRUE(test::waitUntil([&] { return !grid->tileRect(row).isEmpty(); }));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(row).center());
    }
    static AddToCartDialog* addDialog(QWidget* pos)
    {
        AddToCartDialog* dialog = nullptr;
        test::waitUntil([&] {
            dialog = pos->findChild<AddToCartDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
    // The banner's text; the banner is then taken away so it covers no button.
    static QString banner(QWidget* window)
    {
        QString text;
        NotificationBanner* shown = nullptr;
        test::waitUntil([&] {
            shown = NotificationBanner::current(window);
            text = shown ? shown->message() : QString();
            return !text.isEmpty();
        });
        delete shown;
        return text;
    }
    // A keyboard-wedge scanner: the code's keys quickly, then Enter, with no text field focused.
    static void scan(QWidget* target, const QString& code)
    {
        target->setFocus();
        QTest::keyClicks(target, code);
        QTest::keyClick(target, Qt::Key_Return);
    }
    std::optional<std::string> lastProductsQuery(const std::string& key)
    {
        const auto requests = requestsTo("GET", "/api/products");
        if (requests.empty())
            return std::nullopt;
        return queryValue(requests.back().rawQuery, key);
    }

    // The query of the newest products request whose search was `search`: requests run in
    // parallel, so the back end may receive an earlier one last.
    std::optional<std::string> productsQueryWithSearch(const std::string& search)
    {
        const auto requests = requestsTo("GET", "/api/products");
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (queryValue(it->rawQuery, "search") == search)
                return it->rawQuery;
        }
        return std::nullopt;
    }

    qint64 drinks = 0;
};

// The sale screen in a store chosen by the test, with its helpers for the cart and dialogs.
class SaleScreenTest : public PosScreenTest {
protected:
    // Makes the store the current one (with a dollar before amounts) and starts a new sale
    // under it, as the sale screen does for a store chosen before it opens.
    std::shared_ptr<StoreModel> useStore(const char* type, std::optional<QString> taxType = {},
        std::optional<QString> taxName = {}, std::optional<double> taxRate = {},
        std::function<void(StoreModel&)> adjust = {})
    {
        const auto taxedInDollars = [&](StoreModel& store) {
            store.taxType = std::move(taxType);
            store.taxName = std::move(taxName);
            store.taxRate = taxRate;
            auto dollar = std::make_shared<Currency>();
            dollar->name = QStringLiteral("US Dollar");
            dollar->symbol = QStringLiteral("$");
            dollar->rate = 1;
            dollar->position = QStringLiteral("before");
            store.primaryCurrency = dollar;
            if (adjust)
                adjust(store);
        };
        auto store = test::enterStore(type, test::allPermissions(),
            {.id = storeId, .name = QStringLiteral("Corner Shop"), .adjust = taxedInDollars});
        sale().createNewForm();
        return store;
    }

    std::shared_ptr<Product> product(PosScreen* pos, const char* name)
    {
        ProductGrid* grid = child<ProductGrid>(pos, "productGrid");
        return grid->gridModel()->product(rowOf(grid, name));
    }
    // Water 1 x 0.5, Cookie 2 x 1.2, Latte (Large) 0.5 x 3: subtotal 4.4, quantity 3.5.
    void fillCart(PosScreen* pos)
    {
        sale().addToCart(product(pos, "Water"));
        sale().addToCart(product(pos, "Cookie"), {}, 2);
        const auto latte = product(pos, "Latte");
        sale().addToCart(latte, (*latte->variants)[1], 0.5);
    }
    static QString text(QWidget* in, const char* name) { return child<QLabel>(in, name)->text(); }

    template <class Dialog> Dialog* dialogOf(QWidget* pos)
    {
        Dialog* dialog = nullptr;
        test::waitUntil([&] {
            dialog = pos->findChild<Dialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
    void tapLine(PosScreen* pos, int row)
    {
        auto* view = child<RecordTableView>(pos, "cartLines");
        ASSERT_TRUE(test::waitUntil([&] { return view->isVisible(); }));
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void setDiscount(PosScreen* pos, const char* type, const char* value)
    {
        click(pos, "discountButton");
        auto* dialog = dialogOf<DiscountDialog>(pos);
        ASSERT_TRUE(dialog);
        click(dialog, type);
        QLineEdit* field = child<QLineEdit>(dialog, "discountValue");
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(value));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<DiscountDialog*>(); }));
    }
};
