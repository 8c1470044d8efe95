#include "probe/startup_probe_hooks.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "core/di/service_locator.h"
#include "core/local_db/local_database_client.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/navigator.h"
#include "presentation/order/widgets/add_to_cart_dialog.h"
#include "presentation/widgets/product_grid.h"
#include "probe/startup_probe.h"

namespace {

// Returns once the records of the local database's large collections (products, customers,
// orders) are in memory: the start-up benchmark's measure of the program being ready to sell.
// Gives how long the database took to read its file and build those records, in milliseconds
// (0 without a database). Needs the object graph.
double waitForLocalDatabase()
{
    if (!locator.isRegistered<LocalDatabaseClient>())
        return 0;
    LocalDatabase& database = locator.get<LocalDatabaseClient>().database();
    // A read of each waits for the opening to hold its records and for the reads prepared for it.
    for (const char* collection : {"products", "customers", "orders"})
        database.find(collection, DbFinder(std::nullopt, {}, 0, 1));
    return double(database.readingNs()) / 1e6;
}

// Opens `route` above the current screen, as a tap would.
void openRoute(const QString& route)
{
    if (Navigator* navigator = NavigationService::navigator())
        navigator->push(route);
}

// whenSaleScreenUsable: calls `usable` once, from the event loop, when the sale screen about to
// open in `window` can be used: its grid shows products and a scan finds them. Once rows show, it
// scans the code of the first product shown, as a keyboard-wedge scanner types it into whatever
// holds the focus; the screen can be used once that scan has put the product into the cart or
// asked which of its variants to add. It looks only when a grid or a dialog is shown or a grid's
// rows change, so that the watching takes no processor from the screen it waits for. Its event
// filter lives only in this program.
class SaleScreenWatch final : public QObject {
public:
    SaleScreenWatch(QWidget& window, std::function<void()> usable)
        : QObject(&window), m_window(window), m_usable(std::move(usable))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* grid = qobject_cast<ProductGrid*>(watched))
            follow(grid);
        else if (qobject_cast<AddToCartDialog*>(watched))
            checkSoon();
        return false;
    }

private:
    void follow(ProductGrid* grid)
    {
        if (grid->window() != &m_window)
            return;
        if (std::find(m_grids.begin(), m_grids.end(), grid) == m_grids.end()) {
            m_grids.emplace_back(grid);
            const ProductGridModel* model = grid->gridModel();
            connect(model, &QAbstractItemModel::modelReset, this, &SaleScreenWatch::checkSoon);
            connect(model, &QAbstractItemModel::rowsInserted, this, &SaleScreenWatch::checkSoon);
            connect(model, &QAbstractItemModel::dataChanged, this, &SaleScreenWatch::checkSoon);
        }
        checkSoon();
    }

    // Once per turn of the event loop however many changes asked for it, and never inside a
    // model's own signal, where a scan would reach the screen while it is still changing.
    void checkSoon()
    {
        if (m_checkPosted)
            return;
        m_checkPosted = true;
        QTimer::singleShot(0, this, [this] {
            m_checkPosted = false;
            check();
        });
    }

    void check()
    {
        ProductGrid* shown = shownGrid();
        if (!shown)
            return;
        if (!m_scanned) {
            scanFirstProduct(*shown);
            return;
        }
        const auto dialogs = m_window.findChildren<AddToCartDialog*>();
        const bool asked = std::any_of(dialogs.begin(), dialogs.end(),
            [](const AddToCartDialog* dialog) { return dialog->isVisible(); });
        if (!asked && shown->gridModel()->cartQuantity(*m_scanned) <= 0)
            return;
        qApp->removeEventFilter(this);
        deleteLater();
        m_usable();
        // The question is answered, as the cashier would, before the program ends.
        for (AddToCartDialog* dialog : dialogs)
            dialog->reject();
    }

    ProductGrid* shownGrid() const
    {
        for (const QPointer<ProductGrid>& grid : m_grids) {
            if (grid && grid->isVisible() && grid->gridModel()->rowCount() > 0)
                return grid;
        }
        return nullptr;
    }

    void scanFirstProduct(const ProductGrid& grid)
    {
        const std::shared_ptr<Product> product = grid.gridModel()->product(0);
        if (!product || !product->barcode || product->barcode->isEmpty())
            return;
        m_scanned = product;
        // A key may move the focus and end the widget that held it.
        const QPointer<QWidget> target
            = QApplication::focusWidget() ? QApplication::focusWidget() : &m_window;
        for (const QChar c : *product->barcode + u'\r') {
            if (!target)
                return;
            const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &release);
        }
    }

    QWidget& m_window;
    std::function<void()> m_usable;
    std::vector<QPointer<ProductGrid>> m_grids;
    std::shared_ptr<Product> m_scanned;
    bool m_checkPosted = false;
};

void whenSaleScreenUsable(QWidget& window, std::function<void()> usable)
{
    new SaleScreenWatch(window, std::move(usable));
}

} // namespace

void installStartupProbe(QMainWindow& window)
{
    StartupProbe::install(window, [] { return waitForLocalDatabase(); },
        {[](const QString& route) { openRoute(route); },
            [target = &window](std::function<void()> usable) {
                whenSaleScreenUsable(*target, std::move(usable));
            }});
}
