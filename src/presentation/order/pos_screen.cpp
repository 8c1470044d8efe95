/*
 * The sale screen: an app bar with a connection icon and buttons for saved orders, the note,
 * product search and the customer, over a cart panel beside a product area of search field,
 * category chips and grid. Store signals only redraw the screen from the stores' current state,
 * while each user action runs as a detached coroutine that opens a dialog, checks through QPointer
 * that the screen and dialog survived the wait, and hands the result to SaleStore. Lists load on
 * the first show and reload through a single-shot timer after a resize or a retranslation. Saving,
 * billing, paying, resending and checking all go through a CheckoutFlow built fresh for each call,
 * and their outcome may open a receipt or an invoice.
 */
#include "presentation/order/pos_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/http/loading_indicator.h"
#include "core/i18n/app_localizations.h"
#include "core/time/clock.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/screen_dialog.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/customer/customer_cu_screen.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/order/widgets/add_to_cart_dialog.h"
#include "presentation/order/widgets/cart_line_dialog.h"
#include "presentation/order/widgets/cart_panel.h"
#include "presentation/order/widgets/customer_picker.h"
#include "presentation/order/widgets/discount_dialog.h"
#include "presentation/order/widgets/order_note_dialog.h"
#include "presentation/order/widgets/payment_dialog.h"
#include "presentation/order/widgets/product_selector.h"
#include "presentation/order/widgets/receipt_dialog.h"
#include "presentation/order/widgets/saved_orders_dialog.h"
#include "presentation/order/widgets/select_table_and_person.h"
#include "presentation/printing/pdf_viewer.h"
#include "presentation/printing/print_dispatcher.h"
#include "presentation/printing/print_requests.h"
#include "presentation/product/product_cu_screen.h"
#include "presentation/product/product_scan.h"
#include "presentation/product/store/product_store.h"
#include "presentation/product/unknown_code_prompt.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/table/store/table_store.h"
#include "presentation/widgets/product_grid.h"
#include "utils/widgets/barcode_keyboard_listener.h"
#include "utils/widgets/common_widget.h"
#include "utils/widgets/notification_banner.h"
#include "utils/widgets/responsive.h"

namespace {

// Margin around the cart panel, also used on the product area's right side.
constexpr int cartMargin = 15;
// A window drag resizes many times a second; the lists reload once it settles.
constexpr int reloadDelayMsecs = 300;

// Collects the product's variants whose isSale is exactly true, in the product's order; null
// variants and unset flags are skipped. An empty result makes handleAddToCart add the product
// itself without opening a dialog.
std::vector<std::shared_ptr<Variant>> saleVariants(const Product& product)
{
    std::vector<std::shared_ptr<Variant>> found;
    if (!product.variants)
        return found;
    for (const auto& variant : *product.variants) {
        if (variant && variant->isSale == true)
            found.push_back(variant);
    }
    return found;
}

// Makes an app-bar tool button with a 28-pixel icon, flat until hovered; NoFocus keeps a press
// from moving keyboard focus off the screen, where showEvent puts it for the scanner.
QToolButton* barButton(const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIconSize({28, 28});
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// An app-bar icon with a small round badge at its top right: a count, or a check mark.
QIcon badgedIcon(const QString& name, const QColor& badge, const QString& count, qreal ratio)
{
    // The pixmap is sized in device pixels but painted in logical ones once the ratio is set: at a
    // ratio of 2 it is 56×56 and drawn on as 28×28.
    constexpr int size = 28;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The base icon fills 24×24 from y 4, so the 15×15 badge at x 13–28, y 0–15 overlaps its top
    // right corner.
    AppIcons::icon(name).paint(&painter, QRect(0, 4, size - 4, size - 4));
    const QRectF circle(size - 15, 0, 15, 15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    painter.drawEllipse(circle);
    painter.setPen(QPen(roleColor(ColorRole::onFill), 1.8));
    // An empty count draws a check mark: from the circle's left middle, down to just left of the
    // centre near the bottom, then up to the top right.
    if (count.isEmpty()) {
        painter.drawPolyline(QPolygonF({QPointF(circle.left() + 3.5, circle.center().y()),
            QPointF(circle.center().x() - 1, circle.bottom() - 4),
            QPointF(circle.right() - 3.5, circle.top() + 4)}));
    } else {
        QFont font = painter.font();
        // Three characters or more, such as "99+", get a 7-pixel font to fit the 15-pixel circle;
        // one or two get 10 pixels.
        font.setPixelSize(count.size() > 2 ? 7 : 10);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(circle, Qt::AlignCenter, count);
    }
    // Painting is finished before the pixmap is turned into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// Builds the bar and the two columns, wires the store signals and the panel's requests, then draws
// what the stores already hold and asks for the saved orders. Products, customers and categories
// are asked for only at the first show.
PosScreen::PosScreen(QWidget* parent)
    : Screen(parent), m_sale(locator.get<SaleStore>()), m_productStore(locator.get<ProductStore>()),
      m_categories(locator.get<CategoryStore>()), m_customers(locator.get<CustomerStore>()),
      m_tables(locator.get<TableStore>()), m_context(locator.get<CurrentContext>()),
      m_model(new ProductGridModel(this)), m_reload(new QTimer(this))
{
    setObjectName(QStringLiteral("posScreen"));
    showBackButton();
    // The label holds only the wifi icon drawn by showConnection; its right margin sets it apart
    // from the buttons.
    m_connection = new QLabel(this);
    m_connection->setObjectName(QStringLiteral("connectionStatus"));
    m_connection->setContentsMargins(0, 0, 20, 0);
    appBar()->addAction(m_connection);
    m_savedOrdersButton = barButton("savedOrders", this);
    m_noteButton = barButton("orderNoteButton", this);
    m_noteButton->setIcon(AppIcons::icon(QStringLiteral("edit_note")));
    m_searchButton = barButton("openProductSelector", this);
    m_searchButton->setIcon(AppIcons::icon(QStringLiteral("search")));
    m_customerButton = barButton("customerButton", this);
    for (QToolButton* button :
        {m_savedOrdersButton, m_noteButton, m_searchButton, m_customerButton})
        appBar()->addAction(button);

    // The cart takes one part of the width and the product area two; on narrow windows applyLayout
    // hides the product area, and the search button opens the selector instead.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Both columns are built before the connections below, which use m_cart and m_grid.
    m_cartSlot = buildCartSlot();
    m_productArea = buildProductArea();
    row->addWidget(m_cartSlot, 1);
    row->addWidget(m_productArea, 2);
    body()->addLayout(row);

    // Each start while the timer runs restarts its 300 ms, so a stream of resizes ends in one
    // loadLists call.
    m_reload->setSingleShot(true);
    m_reload->setInterval(reloadDelayMsecs);
    connect(m_reload, &QTimer::timeout, this, &PosScreen::loadLists);
    // Scanned codes are heard on the screen itself and looked up in a detached coroutine, so the
    // lookup does not hold the event loop.
    m_scanner = new BarcodeKeyboardListener(
        this, [this](const QString& code) { detach(handleScan(code)); });

    // Errors from each of the five stores are watched by this screen.
    watchErrors(m_sale.errorStore());
    watchErrors(m_productStore.errorStore());
    watchErrors(m_categories.errorStore());
    watchErrors(m_customers.errorStore());
    watchErrors(m_tables.errorStore());
    // These handlers only redraw from the stores' current state; none of them asks for data.
    connect(&m_productStore, &ProductStore::saleProductsChanged, this, &PosScreen::showProducts);
    connect(&m_categories, &CategoryStore::saleCategoriesChanged, this, &PosScreen::rebuildChips);
    // A cart change and a new order both refresh the grid's copy of the cart lines.
    connect(&m_sale, &SaleStore::cartChanged, this, &PosScreen::showCart);
    connect(&m_sale, &SaleStore::insertingChanged, this, &PosScreen::showInserting);
    connect(&m_sale, &SaleStore::newOrderChanged, this, &PosScreen::showCart);
    connect(&m_sale, &SaleStore::customerChanged, this, &PosScreen::showCustomerButton);
    connect(&m_sale, &SaleStore::savedOrdersChanged, this, &PosScreen::showSavedOrdersButton);
    connect(&m_sale, &SaleStore::setAsideNoticeChanged, this, &PosScreen::showSetAside);
    // Each request that opens a dialog or waits on the network runs detached; clearing the cart is
    // done at once.
    connect(m_cart, &CartPanel::lineActivated, this,
        [this](const std::shared_ptr<OrderItem>& line) { detach(handleClickCartItem(line)); });
    connect(m_cart, &CartPanel::discountRequested, this, [this] { detach(showDiscountDialog()); });
    connect(m_cart, &CartPanel::clearRequested, this, [this] { m_sale.clearCart(); });
    connect(m_cart, &CartPanel::saveRequested, this, &PosScreen::handleSave);
    connect(m_cart, &CartPanel::billRequested, this, [this] { detach(handleBill()); });
    connect(m_cart, &CartPanel::payRequested, this, [this] { detach(handleOrder()); });
    connect(m_cart, &CartPanel::resendRequested, this, [this] { detach(resendSale()); });
    connect(m_cart, &CartPanel::checkRequested, this, [this] { detach(checkSale()); });
    connect(
        m_savedOrdersButton, &QToolButton::clicked, this, [this] { detach(openSavedOrders()); });
    connect(m_noteButton, &QToolButton::clicked, this, [this] { detach(showNoteEditor()); });
    connect(m_customerButton, &QToolButton::clicked, this, &PosScreen::onCustomerButton);
    // Grid prices follow the primary currency whenever it changes.
    connect(&m_context, &CurrentContext::primaryCurrencyChanged, this,
        [this] { m_model->setCurrency(m_context.primaryCurrency()); });
    connect(&m_context, &CurrentContext::connectionChanged, this, &PosScreen::showConnection);
    connect(m_searchButton, &QToolButton::clicked, this, [this] { detach(openProductSelector()); });
    connect(m_grid, &ProductGrid::productActivated, this,
        [this](const std::shared_ptr<Product>& p) { detach(handleAddToCart(p)); });

    // The first draw uses whatever the stores already hold, before any load of this screen's.
    m_model->setCurrency(m_context.primaryCurrency());
    showProducts();
    showCart();
    showConnection();
    showCustomerButton();
    showSavedOrdersButton();
    // Saved orders are asked for at once, so the badge can show their count before the first show.
    detach(m_sale.getSavedOrders());
    retranslate();
}

// The loading overlay belongs to the relay, not to this screen: if this screen showed it, it is
// hidden here, or it would stay up after the screen is gone.
PosScreen::~PosScreen()
{
    if (m_overlayShown)
        locator.get<LoadingIndicatorRelay>().hide();
    // A customer chosen for a new sale does not outlive the screen; the lines stay. A reopened
    // order keeps its customer: it is the order's own.
    if (!m_sale.reopened())
        clearCustomer();
}

void PosScreen::clearCustomer()
{
    m_sale.removeCustomer();
}

// A notice about an order set aside is taken and told only while the screen is visible; when
// hidden, it is left in the store and showEvent asks again.
void PosScreen::showSetAside()
{
    if (!isVisible())
        return;
    const QString notice = m_sale.takeSetAsideNotice();
    if (!notice.isEmpty())
        tell(notice);
}

// Guard for the editing actions: while the sale store reports the sale in doubt, tells the cashier
// why and returns true, and the caller stops at once.
bool PosScreen::refusedInDoubt()
{
    if (!m_sale.inDoubt())
        return false;
    tell(translate("sale_in_doubt_frozen"));
    return true;
}

// The cart panel sits in a slot with side and bottom margins and no top margin.
QWidget* PosScreen::buildCartSlot()
{
    auto* slot = new QWidget(this);
    slot->setObjectName(QStringLiteral("cartSlot"));
    auto* outer = new QVBoxLayout(slot);
    outer->setContentsMargins(cartMargin, 0, cartMargin, cartMargin);
    m_cart = new CartPanel(m_sale, m_context, slot);
    outer->addWidget(m_cart);
    return slot;
}

// Builds the search row with the create button, the category chip strip under it and the grid,
// which takes the rest of the height.
QWidget* PosScreen::buildProductArea()
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("productArea"));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, cartMargin, 0);
    column->setSpacing(0);
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(area);
    m_search->setObjectName(QStringLiteral("searchProduct"));
    m_search->setClearButtonEnabled(true);
    m_createProduct = createProductButton(area);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_createProduct);
    column->addLayout(searchRow);
    column->addSpacing(5);

    // chipStrip returns the scroll area, its inner host and the row; the host and the row are kept
    // because fillChips refills the row and markSelectedChip searches the host.
    const ChipStrip chips = chipStrip(area);
    m_chipScroll = chips.scroll;
    m_chipScroll->setObjectName(QStringLiteral("categoryChips"));
    m_chipHost = chips.host;
    m_chipRow = chips.row;
    column->addWidget(m_chipScroll);

    m_grid = new ProductGrid(m_model, false, area);
    m_grid->setObjectName(QStringLiteral("productGrid"));
    column->addWidget(m_grid, 1);

    // Only the user's own edits search; text set by the program does not.
    connect(m_search, &QLineEdit::textEdited, this,
        [this](const QString& text) { detach(m_productStore.getSaleProducts(text, 1)); });
    // A product created here starts with no barcode; once saved, createProduct adds it to the
    // cart.
    connect(m_createProduct, &QPushButton::clicked, this,
        [this] { detach(createProduct(newProduct(std::nullopt))); });
    return area;
}

// Empties the row, then adds one chip for each category from getCategoriesWithAll and a trailing
// stretch. A chip with no id stands for all categories; it is selected when no category is chosen,
// and otherwise the chip whose id equals the chosen one is selected. With no categories response,
// the row holds only the stretch. The same routine fills the selector's strip.
void PosScreen::fillChips(QHBoxLayout* row, QWidget* parent)
{
    // Items are taken from the front until none is left; each chip is deleted with its layout
    // item, and the stretch item has no widget, so deleting its widget deletes a null pointer,
    // which does nothing.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& response = m_categories.saleCategories();
    if (!response) {
        row->addStretch();
        return;
    }
    for (const auto& category : response->getCategoriesWithAll()) {
        auto* chip
            = new QPushButton(buttonText(translate(category->name.value_or(QString()))), parent);
        // Gives each chip an object name built from its category's id, or chip_all.
        chip->setObjectName(category->id ? QStringLiteral("chip_%1").arg(*category->id)
                                         : QStringLiteral("chip_all"));
        chip->setProperty("chip", true);
        // The id is kept as a property for markSelectedChip to compare later; the all chip holds
        // an invalid QVariant, the same value that stands for no selection there.
        chip->setProperty("categoryId", category->id ? *category->id : QVariant());
        chip->setProperty("selected",
            m_selectedCategory ? category->id == m_selectedCategory->id : !category->id);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::NoFocus);
        // The lambda keeps its own shared pointer to the category, so the category lives as long
        // as the chip's connection.
        connect(chip, &QPushButton::clicked, this, [this, category] { chooseCategory(category); });
        row->addWidget(chip);
    }
    row->addStretch();
}

// Refills the main strip and, while the selector is open, the selector's strip too, so both show
// the same categories.
void PosScreen::rebuildChips()
{
    fillChips(m_chipRow, m_chipHost);
    if (m_selector)
        fillChips(m_selector->chipRow(), m_selector->chipHost());
}

// Updates the selected property without rebuilding the chips: each chip's categoryId is compared
// with the chosen id, and an invalid QVariant on both sides marks the all chip. Style-sheet rules
// that use a dynamic property are not applied again by themselves, so each chip is unpolished and
// polished again.
void PosScreen::markSelectedChip(QWidget* host)
{
    const QVariant selected = m_selectedCategory && m_selectedCategory->id
        ? QVariant(*m_selectedCategory->id)
        : QVariant();
    for (QPushButton* chip : host->findChildren<QPushButton*>()) {
        chip->setProperty("selected", chip->property("categoryId") == selected);
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
}

// A null category is the all chip, and products are then asked for without a category id.
void PosScreen::chooseCategory(std::shared_ptr<Category> category)
{
    m_selectedCategory = category;
    markSelectedChip(m_chipHost);
    if (m_selector)
        markSelectedChip(m_selector->chipHost());
    // The selector's search text goes with a chip, on both layouts.
    const QString text = m_selector ? m_selector->searchField()->text() : m_selectorText;
    // The search starts again at page 1, filtered by the chosen category's id or by none.
    detach(m_productStore.getSaleProducts(text, 1, category ? category->id : std::nullopt));
}

// A missing response or missing data shows an empty grid; the cart is passed again after each
// product list, as showCart does after each cart change.
void PosScreen::showProducts()
{
    const auto& response = m_productStore.saleProducts();
    std::vector<std::shared_ptr<Product>> products;
    if (response && response->data)
        products = *response->data;
    m_model->setProducts(std::move(products));
    m_model->setCart(m_sale.items());
}

void PosScreen::showCart()
{
    m_model->setCart(m_sale.items());
}

// m_overlayShown records whether this screen showed the shared overlay, so show and hide are each
// called once per change and the destructor knows whether to hide it.
void PosScreen::showInserting()
{
    // The overlay stands over the whole insert, the local keeping of an offline sale too, and
    // over the look for a sale in doubt; the cart panel and the store refuse changes meanwhile.
    const bool inserting = m_sale.inserting() || m_sale.checking();
    if (inserting == m_overlayShown)
        return;
    m_overlayShown = inserting;
    LoadingIndicator& overlay = locator.get<LoadingIndicatorRelay>();
    if (inserting)
        overlay.show();
    else
        overlay.hide();
}

// Picks the icon and its colour from CurrentContext::hasConnection and draws it at 22 pixels for
// this screen's pixel ratio; the tooltip says online or offline.
void PosScreen::showConnection()
{
    const bool online = m_context.hasConnection();
    m_connection->setPixmap(
        AppIcons::pixmap(online ? QStringLiteral("wifi") : QStringLiteral("wifi_off"),
            roleColor(online ? ColorRole::success : ColorRole::danger), 22, devicePixelRatioF()));
    m_connection->setProperty("online", online);
    m_connection->setToolTip(translate(online ? "online" : "offline"));
}

// On a desktop-sized screen the product area shows and the search button hides; otherwise the
// reverse, and products are reached through the selector dialog.
void PosScreen::applyLayout()
{
    m_wide = Responsive::isDesktop(this);
    m_productArea->setVisible(m_wide);
    m_searchButton->setVisible(!m_wide);
}

// A new sale form is started only when there is no new order or it has no uuid, so a cart in
// progress survives the reloads after a resize or a language change.
void PosScreen::loadLists()
{
    if (!m_sale.newOrder() || !m_sale.newOrder()->uuid)
        m_sale.createNewForm();
    // The whole catalogue already on its way is not asked for twice; the products of a search
    // or a category (an earlier sale screen's, still on their way) are not what this one opens
    // on, so they do not hold its lists back.
    if (m_productStore.loadingAllSaleProducts())
        return;
    // The three loads run side by side, each detached; products and categories come back through
    // the store signals connected in the constructor.
    detach(m_productStore.getSaleProducts());
    detach(m_customers.getSaleCustomers());
    detach(m_categories.getSaleCategories());
}

void PosScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // The cashier scans without looking: the screen opens with the keyboard on the screen as
    // a whole, where the scanner is heard, never in the search field (the first field of the
    // focus chain, which Qt would choose).
    setFocus(Qt::OtherFocusReason);
    // A notice left while the screen was hidden is told now.
    showSetAside();
    // Layout and loading happen only on the first show; later shows only take focus and tell
    // notices.
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    applyLayout();
    loadLists();
}

// The layout follows every resize. A reload is scheduled only after the first show and only when
// the size really changed (the first resize has an invalid old size), and each new resize restarts
// the 300 ms timer.
void PosScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    applyLayout();
    if (m_loadedOnce && event->oldSize().isValid() && event->oldSize() != event->size())
        m_reload->start();
}

// Also called from the constructor, before the first show, while m_loadedOnce is still false, so
// no reload starts then; later calls restart the reload timer.
void PosScreen::retranslate()
{
    appBar()->setTitle(translate("sale"));
    m_search->setPlaceholderText(translate("search_product"));
    m_createProduct->setToolTip(translate("create_product"));
    m_searchButton->setToolTip(translate("search_product"));
    m_cart->retranslate();
    m_savedOrdersButton->setToolTip(translate("saved"));
    m_noteButton->setToolTip(translate("note"));
    showCustomerButton();
    m_model->retranslate();
    showConnection();
    rebuildChips();
    if (m_loadedOnce)
        m_reload->start();
}

// A product without sale variants goes straight to the cart once productScan::priceKnown accepts
// its price. One with variants opens AddToCartDialog with a variant preselected from the barcode,
// if one was scanned, and adds the chosen variant, quantity and note.
QCoro::Task<void> PosScreen::handleAddToCart(
    std::shared_ptr<Product> product, std::optional<QString> barcode)
{
    // While the sale is being sent its cart takes nothing: no dialog is opened for a line it
    // would then refuse. A sale in doubt says why it takes nothing.
    if (!product || refusedInDoubt() || m_sale.cartLocked())
        co_return;
    std::vector<std::shared_ptr<Variant>> variants = saleVariants(*product);
    if (variants.empty()) {
        if (productScan::priceKnown(this, *product, nullptr))
            m_sale.addToCart(product);
        co_return;
    }
    // chosenVariant picks the variant to preselect from the sale variants and the scanned barcode;
    // a tap on the grid passes no barcode.
    std::shared_ptr<Variant> chosen = productScan::chosenVariant(variants, barcode);
    QPointer self(this);
    QPointer<AddToCartDialog> dialog = new AddToCartDialog(
        *product, std::move(variants), std::move(chosen), m_context.primaryCurrency().get(), this);
    // A press beside it dismisses it; a scan while it is open is the next product's.
    dialog->setClosesOnClickOutside(true);
    dialog->setScanRule(InputOwner::ScanRule::cancelsDialog);
    const bool added = co_await dialog->ask();
    // The screen or the dialog may have been destroyed during the wait; then nothing is read and
    // nothing is added.
    if (!self || !dialog)
        co_return;
    // The line is copied out before the dialog is deleted.
    const AddToCartDialog::Line line = dialog->line();
    delete dialog.data();
    // The price is checked for the chosen variant once the dialog has closed.
    if (added && productScan::priceKnown(this, *product, line.variant.get()))
        m_sale.addToCart(product, line.variant, line.quantity, line.note);
}

// Looks the code up in the product store. An unknown code offers to create a product with it; a
// found product goes to handleAddToCart with the code, so the matching variant is preselected. Any
// other kind of match does nothing here.
QCoro::Task<void> PosScreen::handleScan(QString code)
{
    if (code.isEmpty())
        co_return;
    QPointer self(this);
    // A copy is moved into the lookup because the code itself is still needed afterwards.
    QString lookedUp = code;
    productScan::Match match = co_await productScan::lookUp(m_productStore, std::move(lookedUp));
    if (!self)
        co_return;
    if (match.kind == productScan::Match::Kind::unknown) {
        co_await askToCreateProduct(std::move(code));
    } else if (match.kind == productScan::Match::Kind::product) {
        std::shared_ptr<Product> product = std::move(match.product);
        std::optional<QString> scanned = std::move(code);
        co_await handleAddToCart(std::move(product), std::move(scanned));
    }
}

// Only a product returned from the prompt is opened in the product form.
QCoro::Task<void> PosScreen::askToCreateProduct(QString barcode)
{
    QPointer self(this);
    std::shared_ptr<Product> product
        = co_await askToCreateProductFor(this, m_productStore, m_context, std::move(barcode));
    if (!self || !product)
        co_return;
    co_await createProduct(std::move(product));
}

std::shared_ptr<Product> PosScreen::newProduct(std::optional<QString> barcode) const
{
    return productScan::newProduct(m_context, std::move(barcode));
}

// Puts the product store into create mode with the given draft before ProductCUScreen opens over
// this screen. A close without a save returns nothing and ends here; after a save, the sale
// products are reloaded with an empty search and the saved product is added to the cart as if it
// had been tapped.
QCoro::Task<void> PosScreen::createProduct(std::shared_ptr<Product> product)
{
    QPointer self(this);
    m_productStore.setProductActionType(QStringLiteral("create"));
    m_productStore.setProduct(std::move(product));
    QCoro::Task<std::optional<Product>> form = ScreenDialog::run<Product>(
        new ProductCUScreen, this, QStringLiteral("productFormDialog"));
    std::optional<Product> saved = co_await std::move(form);
    if (!self || !saved)
        co_return;
    auto added = std::make_shared<Product>(std::move(*saved));
    detach(m_productStore.getSaleProducts(QString()));
    co_await handleAddToCart(std::move(added));
}

// While m_selector holds a selector, a second press returns at once. The selector shares this
// screen's grid model, so it shows the same products and cart marks; its search text is kept in
// m_selectorText for the next opening and for chip choices.
QCoro::Task<void> PosScreen::openProductSelector()
{
    if (m_selector)
        co_return;
    auto* selector = new ProductSelector(m_model, m_selectorText);
    m_selector = selector;
    fillChips(selector->chipRow(), selector->chipHost());
    connect(selector, &ProductSelector::searchEdited, this, [this](const QString& text) {
        m_selectorText = text;
        // A search from the selector asks for products by text alone; a category is passed only
        // when a chip is chosen.
        detach(m_productStore.getSaleProducts(text));
    });
    connect(selector, &ProductSelector::createRequested, this,
        [this] { detach(createProduct(newProduct(std::nullopt))); });
    connect(selector, &ProductSelector::productActivated, this,
        [this](const std::shared_ptr<Product>& p) { detach(handleAddToCart(p)); });
    QCoro::Task<void> open = ScreenDialog::run(selector, this, QStringLiteral("productSelector"));
    co_await std::move(open);
}

// ---------------------------------------------------------------- cart lines and the sale's
// editors

QCoro::Task<void> PosScreen::handleClickCartItem(std::shared_ptr<OrderItem> line)
{
    // A null line or a sale in doubt opens nothing.
    if (!line || refusedInDoubt())
        co_return;
    QPointer self(this);
    // The dialog gets its pad everywhere but on mobile-sized windows.
    const bool withPad = !Responsive::isMobile(window());
    QPointer<CartLineDialog> dialog = new CartLineDialog(*line, withPad, this);
    const CartLineDialog::Outcome outcome = co_await dialog->run();
    if (!self || !dialog)
        co_return;
    // Quantity and note are read before the dialog is deleted and used only when the line is
    // confirmed.
    const double quantity = dialog->quantity();
    const QString note = dialog->note();
    delete dialog.data();
    // Any outcome other than confirmed or removed leaves the line as it was.
    if (outcome == CartLineDialog::Outcome::confirmed)
        m_sale.changeQty(line, note, quantity);
    else if (outcome == CartLineDialog::Outcome::removed)
        m_sale.removeFromCart(line);
}

// The dialog opens on the type and value the screen kept last time and on the order's subtotal, 0
// when it has none.
QCoro::Task<void> PosScreen::showDiscountDialog()
{
    if (refusedInDoubt())
        co_return;
    QPointer self(this);
    QPointer<DiscountDialog> dialog = new DiscountDialog(
        m_discountType, m_discountValue, m_sale.newOrder()->subtotal.value_or(0.0), this);
    const DiscountDialog::Outcome outcome = co_await dialog->run();
    if (!self || !dialog)
        co_return;
    // Type and value are kept whatever the outcome, so the next opening shows them; a cancel then
    // puts the type back to the order's own, or percentage when it has none, while the typed value
    // stays.
    m_discountValue = dialog->value();
    m_discountType = dialog->type();
    delete dialog.data();
    if (outcome == DiscountDialog::Outcome::confirmed)
        m_sale.calculate(m_discountType, m_discountValue);
    else if (outcome == DiscountDialog::Outcome::cancelled)
        m_discountType = m_sale.newOrder()->discountType.value_or(QStringLiteral("percentage"));
}

// Edits apply as they are made: each noteEdited stores the text in m_orderNote and on the sale,
// and the receipt toggle goes straight to the sale, so closing the dialog needs no confirm step.
QCoro::Task<void> PosScreen::showNoteEditor()
{
    if (refusedInDoubt())
        co_return;
    QPointer self(this);
    const std::shared_ptr<const Order> order = m_sale.newOrder();
    QPointer<OrderNoteDialog> dialog
        = new OrderNoteDialog(m_orderNote, order->showNoteInReceipt.value_or(false), this);
    connect(dialog, &OrderNoteDialog::noteEdited, this, [this](const QString& note) {
        m_orderNote = note;
        m_sale.setNote(note);
    });
    connect(dialog, &OrderNoteDialog::showInReceiptToggled, this,
        [this](bool on) { m_sale.setShowNoteInReceipt(on); });
    co_await dialog->ask();
    if (self && dialog)
        delete dialog.data();
}

// With a customer set, the icon is a person with a check badge in the success colour (an empty
// count draws the check); without one, it is person_add.
void PosScreen::showCustomerButton()
{
    const bool chosen = m_sale.customer() != nullptr;
    m_customerButton->setIcon(chosen ? badgedIcon(QStringLiteral("person"),
                                  roleColor(ColorRole::success), {}, devicePixelRatioF())
                                     : AppIcons::icon(QStringLiteral("person_add")));
    m_customerButton->setProperty("chosen", chosen);
    m_customerButton->setToolTip(translate("customer"));
}

// Shows the number of saved orders in a badge in the danger colour, capped as "99+" above 99, so
// 150 orders show 99+; with none, the plain save icon shows.
void PosScreen::showSavedOrdersButton()
{
    const auto& response = m_sale.savedOrdersResponse();
    const size_t count = response && response->data ? response->data->size() : 0;
    m_savedOrdersButton->setIcon(count == 0
            ? AppIcons::icon(QStringLiteral("save"))
            : badgedIcon(QStringLiteral("save"), roleColor(ColorRole::danger),
                count > 99 ? QStringLiteral("99+") : QString::number(count), devicePixelRatioF()));
    m_savedOrdersButton->setProperty("count", qulonglong(count));
}

// The same button opens the customer's card when the sale has a customer, and the picker when it
// has none.
void PosScreen::onCustomerButton()
{
    if (refusedInDoubt())
        return;
    if (const std::shared_ptr<Customer> customer = m_sale.customer())
        detach(handleClickViewCustomer(customer));
    else
        detach(handleClickAddCustomer());
}

// One picker at a time. Its search text is kept in m_customerSearch between openings and cleared
// once an existing customer is picked. The picked customer is set on the sale at once; one created
// from the picker also reloads the sale customers and then opens its card.
QCoro::Task<void> PosScreen::handleClickAddCustomer()
{
    if (m_picker)
        co_return;
    QPointer self(this);
    auto* picker = new CustomerPicker(m_customers, m_customerSearch);
    m_picker = picker;
    connect(picker, &CustomerPicker::searchEdited, this, [this](const QString& text) {
        m_customerSearch = text;
        detach(m_customers.getSaleCustomers(text));
    });
    connect(picker, &CustomerPicker::createRequested, this,
        [this] { detach(showCreateCustomerDialog()); });
    QCoro::Task<std::optional<CustomerPicker::Choice>> picking
        = ScreenDialog::run<CustomerPicker::Choice>(
            picker, this, QStringLiteral("customerPickerDialog"));
    const std::optional<CustomerPicker::Choice> choice = co_await std::move(picking);
    if (!self || !choice)
        co_return;
    m_sale.setCustomer(choice->customer);
    if (!choice->created) {
        m_customerSearch.clear();
        co_return;
    }
    // A customer created from the picker: its card opens once the picker has gone.
    detach(m_customers.getSaleCustomers(QString()));
    co_await handleClickViewCustomer(choice->customer);
}

// The draft gets the current user's and store's ids when there are any and a fresh uuid without
// braces, then goes into the customer store in create mode for CustomerCUScreen.
QCoro::Task<void> PosScreen::showCreateCustomerDialog()
{
    auto customer = std::make_shared<Customer>();
    if (const auto& user = m_context.user())
        customer->userId = user->id;
    customer->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const auto& store = m_context.store())
        customer->storeId = store->id;
    m_customers.setCustomerActionType(QStringLiteral("create"));
    m_customers.setCustomer(std::move(customer));
    QPointer self(this);
    // Over the picker that asked for it, so that the keys typed reach the form, not the
    // picker's search under it.
    QWidget* over = m_picker ? static_cast<QWidget*>(m_picker.data()) : this;
    QCoro::Task<std::optional<Customer>> form
        = ScreenDialog::run<Customer>(new CustomerCUScreen, over);
    std::optional<Customer> saved = co_await std::move(form);
    // The picker, whose add button opened the form, ends with the saved customer.
    if (self && saved && m_picker)
        m_picker->chooseCreated(std::make_shared<Customer>(std::move(*saved)));
}

// The card answers whether to take the customer off the sale, which goes through clearCustomer.
// The dialog may already be gone after the wait, so it is deleted only while it still exists.
QCoro::Task<void> PosScreen::handleClickViewCustomer(std::shared_ptr<Customer> customer)
{
    if (!customer)
        co_return;
    QPointer self(this);
    QPointer<CustomerCardDialog> dialog = new CustomerCardDialog(*customer, this);
    const bool remove = co_await dialog->askRemove();
    if (!self)
        co_return;
    if (dialog)
        delete dialog.data();
    if (remove)
        clearCustomer();
}

// ---------------------------------------------------------------- save, bill and pay

void PosScreen::tell(const QString& message, ToastTypes type)
{
    // Banners go to the top-level window, titled success or error by their type.
    NotificationBanner::show(
        window(), type, translate(type == ToastTypes::success ? "success" : "error"), message);
}

// The app's current locale from the language store, used for receipts and passed into each
// CheckoutFlow.
QString PosScreen::receiptLanguage() const
{
    return locator.get<LanguageStore>().locale();
}

// Clears the note and the title the screen keeps for its editors; the discount type and value are
// kept.
void PosScreen::resetForm()
{
    m_orderNote.clear();
    m_title.clear();
}

// A fresh CheckoutFlow on each call, built from the sale and table stores, the current context,
// the print dispatcher and the receipt language.
CheckoutFlow PosScreen::checkout() const
{
    return CheckoutFlow {m_sale, m_tables, locator.get<CurrentContext>(),
        locator.get<PrintDispatcher>(), receiptLanguage()};
}

// Holds the screen through a QPointer, so the callback may outlive it; while the screen lives,
// each message goes to its banner with the matching type.
CheckoutFlow::Tell PosScreen::teller()
{
    QPointer self(this);
    return [self](const QString& text, bool success) {
        if (self)
            self->tell(text, success ? ToastTypes::success : ToastTypes::error);
        // A sale that failed after the screen was gone (a sign-out took it) is still told.
        else if (!success)
            CommonWidget::toast(text, ToastTypes::error);
    };
}

// Slot form of saveOrder for the cart panel's save request.
void PosScreen::handleSave()
{
    detach(saveOrder());
}

// Asks for a title of up to 25 characters, starting from m_title. The confirm handler refuses an
// empty title unless the sale has a customer, keeping the dialog open with a message; on confirm,
// the title is kept in m_title and set on the sale.
QCoro::Task<bool> PosScreen::askTitle()
{
    QPointer self(this);
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QStringLiteral("edit"));
    options.label = translate("title");
    options.maxLength = 25;
    auto* field = new TextFieldWidget(options);
    field->setObjectName(QStringLiteral("saveTitle"));
    field->setText(m_title);
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(field, translate("save"), translate("confirm"), this);
    dialog->setObjectName(QStringLiteral("saveTitleDialog"));
    dialog->setMinimumWidth(600);
    dialog->cancelButton()->setText(translate("close"));
    dialog->setConfirmHandler([this, field, dialog]() -> QCoro::Task<bool> {
        if (field->text().isEmpty() && !m_sale.customer()) {
            showErrorMessage(dialog, translate("Please input the title"));
            co_return false;
        }
        co_return true;
    });
    // Focus goes to the field before the wait, so the cashier can type at once.
    field->lineEdit()->setFocus();
    const bool confirmed = co_await dialog->ask();
    if (!self || !dialog)
        co_return false;
    // The text is read before the dialog is deleted.
    const QString title = field->text();
    delete dialog.data();
    if (!confirmed)
        co_return false;
    m_title = title;
    m_sale.setTitle(title);
    co_return true;
}

// The table and person choices are written to the sale by apply() only on confirm.
QCoro::Task<bool> PosScreen::askTable()
{
    QPointer self(this);
    QPointer<SelectTableAndPerson> dialog = new SelectTableAndPerson(m_sale, m_tables, this);
    const bool confirmed = co_await dialog->ask();
    if (!self || !dialog)
        co_return false;
    if (confirmed)
        dialog->apply();
    delete dialog.data();
    co_return confirmed;
}

// The two asks hold the screen through a QPointer and answer false once it is gone, so the flow
// can call them even after the screen is destroyed.
QCoro::Task<void> PosScreen::saveOrder()
{
    QPointer self(this);
    const CheckoutFlow::Ask title = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->askTitle();
    };
    const CheckoutFlow::Ask table = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->askTable();
    };
    {
        // A scan made while the title or the table is asked goes to the cart after the save.
        const InputOwner::ScansWait scansWait;
        // The form is reset only when the save stored an order and the screen still exists.
        const CheckoutFlow::Outcome outcome = co_await checkout().save(title, table, teller());
        if (self && outcome.order)
            resetForm();
    }
}

// Bills the cart through the flow; the outcome is shown only if the screen survived the wait.
QCoro::Task<void> PosScreen::handleBill()
{
    QPointer self(this);
    const CheckoutFlow::Outcome outcome = co_await checkout().bill(teller());
    if (self)
        co_await showOutcome(outcome);
}

// Opens the receipt dialog or the invoice for the outcome's order; any other result opens nothing.
QCoro::Task<void> PosScreen::showOutcome(CheckoutFlow::Outcome outcome)
{
    if (outcome.result == CheckoutResult::showReceipt)
        co_await showReceiptDialog(outcome.order);
    else if (outcome.result == CheckoutResult::showInvoice)
        co_await openInvoice(this, *outcome.order);
}

// Takes payment only for a cart that is not empty, not being inserted and not in doubt. The flow
// first readies the sale, and a refusal is shown as an error. The payment dialog then works on a
// deep copy of the order, with the amount due and the method of any earlier payment preselected;
// its confirm handler pays through the flow, and the outcome is shown once the dialog has closed.
QCoro::Task<void> PosScreen::handleOrder()
{
    if (m_sale.items().empty() || m_sale.inserting() || refusedInDoubt())
        co_return;
    QPointer self(this);
    // The one path to pay an order: a payment on it in doubt is settled first, and an order
    // taken back takes the back end's copy's payments.
    QCoro::Task<PayReadiness> readying = checkout().readyToPay();
    const PayReadiness ready = co_await std::move(readying);
    if (!self)
        co_return;
    if (!ready) {
        showErrorMessage(this, ready.refusal);
        co_return;
    }
    // The form shows a copy; the payment is for the sale in the cart as it is now.
    const std::shared_ptr<const Order> typedFor = m_sale.newOrder();
    // An earlier payment of this sale preselects its method in the dialog.
    const std::shared_ptr<Payment> earlier = m_sale.salePayment();
    QPointer<PaymentDialog> dialog
        = new PaymentDialog(std::make_shared<Order>(typedFor->deepCopy()), m_context.store().get(),
            m_context.primaryCurrency(), m_context.secondaryCurrency(), checkout().amountDue(),
            earlier ? earlier->paymentMethodId : std::nullopt, this);
    // A press beside it closes it as cancelled; a scan while it is open is no amount: it is
    // refused there and taken once the dialog is gone.
    dialog->setClosesOnClickOutside(true);
    // Submit closes the dialog whatever the outcome; it is paid only when stored. The flow gets
    // copies of everything it needs: the screen may be gone when the sale is stored.
    auto outcome = std::make_shared<CheckoutFlow::Outcome>();
    // The handler captures no this: the outcome is shared, so the screen can read what the flow
    // returned after the dialog closes.
    dialog->setConfirmHandler(
        [flow = checkout(), dialog, outcome, typedFor, tell = teller()]() -> QCoro::Task<bool> {
            // A typed amount that cannot be taken keeps the dialog open, saying why.
            const QString fault = dialog->amountFault();
            if (!fault.isEmpty()) {
                showErrorMessage(dialog, fault);
                co_return false;
            }
            // Copies kept as locals before the await stay alive in the coroutine frame, whatever
            // then becomes of the lambda that holds the captures.
            const std::shared_ptr<CheckoutFlow::Outcome> result = outcome;
            const std::shared_ptr<const Order> order = typedFor;
            // The entry is read before the await, while the dialog still exists.
            PaymentEntry entry = dialog->entry();
            *result = co_await flow.pay(order, std::move(entry), tell);
            co_return true;
        });
    co_await dialog->ask();
    if (!self)
        co_return;
    if (dialog)
        delete dialog.data();
    // Paid means the flow returned an order; the form is reset after the dialog whatever happened.
    const bool paid = outcome->order != nullptr;
    resetForm();
    if (paid)
        co_await showOutcome(*outcome);
}

// Sends the sale again through the flow; endSettled resets the form and shows the outcome.
QCoro::Task<void> PosScreen::resendSale()
{
    QCoro::Task<CheckoutFlow::Outcome> sending = checkout().resend(teller());
    co_await endSettled(std::move(sending));
}

// Checks the sale through the flow; endSettled handles the outcome as it does for a resend.
QCoro::Task<void> PosScreen::checkSale()
{
    QCoro::Task<CheckoutFlow::Outcome> checking = checkout().check(teller());
    co_await endSettled(std::move(checking));
}

// Shared ending for resend and check: after the wait, and only if the screen survived, the form is
// reset when an order came back, then the outcome is shown.
QCoro::Task<void> PosScreen::endSettled(QCoro::Task<CheckoutFlow::Outcome> settling)
{
    QPointer self(this);
    const CheckoutFlow::Outcome outcome = co_await std::move(settling);
    if (!self)
        co_return;
    if (outcome.order)
        resetForm();
    co_await showOutcome(outcome);
}

// The order is copied into shown, so the dialog and its print callback keep the receipt as it was
// even if the pointed-to order changes later; printing goes through a fresh flow and does nothing
// once the screen is gone.
QCoro::Task<void> PosScreen::showReceiptDialog(std::shared_ptr<Order> order)
{
    QPointer self(this);
    const Order shown = *order;
    QPointer<ReceiptDialog> dialog = new ReceiptDialog(
        m_context.store().get(), shown, m_context.primaryCurrency().get(), receiptLanguage(),
        [self, shown] {
            if (self)
                self->checkout().printReceipt(shown);
        },
        this);
    co_await dialog->ask();
    if (self && dialog)
        delete dialog.data();
}

// Waits for a fresh list of saved orders, then shows it if the screen survived.
QCoro::Task<void> PosScreen::openSavedOrders()
{
    QPointer self(this);
    co_await m_sale.getSavedOrders();
    if (self)
        co_await showSavedOrders();
}

QCoro::Task<void> PosScreen::showSavedOrders()
{
    // A second quick press opens no second list.
    if (findChild<SavedOrdersDialog*>())
        co_return;
    QPointer self(this);
    const auto& response = m_sale.savedOrdersResponse();
    // A missing response or missing data opens an empty list.
    std::vector<std::shared_ptr<Order>> orders;
    if (response && response->data)
        orders = *response->data;
    QPointer<SavedOrdersDialog> dialog
        = new SavedOrdersDialog(std::move(orders), m_context.primaryCurrency(),
            m_context.isRestaurant(), locator.get<Clock>().currentDateTime(), this);
    // Taken back as it is picked, before the list closes: a scan held while the list was open
    // then goes into the order taken back. A sale in doubt is not put aside for another: it is
    // sent again or checked first.
    connect(dialog, &SavedOrdersDialog::orderPicked, this,
        [this](const std::shared_ptr<Order>& chosen) {
            // A pick while the sale is in doubt tells why and leaves the sale as it is; otherwise
            // the picked order is taken back into the sale.
            if (chosen && !refusedInDoubt())
                m_sale.extractSavedOrder(chosen);
        });
    co_await dialog->ask();
    if (self && dialog)
        delete dialog.data();
}
