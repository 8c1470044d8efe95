/*
 * Hooks the start-up benchmark drives: a blocking wait on the local database, a route push through
 * the shared navigator, and a polling check for the sale screen. The check keeps state between
 * calls: its first call that finds product rows types a barcode, and later calls report whether
 * that scan took effect.
 */
#include "app/startup_probe_hooks.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include "core/di/service_locator.h"
#include "core/local_db/local_database_client.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/navigator.h"
#include "presentation/order/widgets/add_to_cart_dialog.h"
#include "presentation/widgets/product_grid.h"

double waitForLocalDatabase()
{
    if (!locator.isRegistered<LocalDatabaseClient>())
        return 0;
    LocalDatabase& database = locator.get<LocalDatabaseClient>().database();
    // A read of each waits for the opening to hold its records and for the reads prepared for it.
    for (const char* collection : {"products", "customers", "orders"})
        database.find(collection, DbFinder(std::nullopt, {}, 0, 1));
    // Nanoseconds become milliseconds through division by 1e6: 2,500,000 ns gives 2.5.
    return double(database.readingNs()) / 1e6;
}

void openRoute(const QString& route)
{
    // Does nothing while no navigator has been set.
    if (Navigator* navigator = NavigationService::navigator())
        navigator->push(route);
}

std::function<bool()> saleScreenUsable(QWidget& window)
{
    return [window = QPointer(&window), scanned = std::shared_ptr<Product>()]() mutable {
        if (!window)
            return false;
        ProductGrid* shown = nullptr;
        // When several grids match, the last one found is used.
        for (ProductGrid* grid : window->findChildren<ProductGrid*>()) {
            if (grid->isVisible() && grid->gridModel()->rowCount() > 0)
                shown = grid;
        }
        if (!shown)
            return false;
        // The first call that finds rows types the barcode and returns false; only a later call
        // can report success.
        if (!scanned) {
            const std::shared_ptr<Product> product = shown->gridModel()->product(0);
            if (!product || !product->barcode || product->barcode->isEmpty())
                return false;
            scanned = product;
            // Keys go to the focused widget, as a wedge scanner's would, and otherwise to the
            // window.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                          : static_cast<QWidget*>(window);
            for (const QChar c : *product->barcode + u'\r') {
                const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.unicode());
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(target, &release);
            }
            return false;
        }
        // Success means the scanned product now has a cart quantity, or an AddToCartDialog is
        // visible.
        const auto dialogs = window->findChildren<AddToCartDialog*>();
        return shown->gridModel()->cartQuantity(*scanned) > 0
            || std::any_of(dialogs.begin(), dialogs.end(),
                [](const AddToCartDialog* dialog) { return dialog->isVisible(); });
    };
}
