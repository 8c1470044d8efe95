#include "presentation/order/pos_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/order/store/order_store.h"
#include "presentation/order/widgets/add_to_cart_dialog.h"
#include "presentation/order/widgets/product_grid.h"
#include "presentation/product/product_cu_screen.h"
#include "presentation/product/store/product_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "utils/app_localizations.h"
#include "utils/helpers.h"
#include "utils/widgets/barcode_keyboard_listener.h"
#include "utils/widgets/responsive.h"

namespace {

constexpr int cartMargin = 15;
// A window drag resizes many times a second; the lists reload once it settles.
constexpr int reloadDelayMsecs = 300;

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

QPushButton* addBoxButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("createProduct"));
    button->setIcon(AppIcons::icon(QStringLiteral("add_box"), Qt::white));
    button->setIconSize({22, 22});
    button->setFixedWidth(50);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

PosScreen::PosScreen(QWidget* parent)
    : Screen(parent), m_orderStore(locator.get<OrderStore>()),
      m_productStore(locator.get<ProductStore>()), m_storeStore(locator.get<StoreStore>()),
      m_userStore(locator.get<UserStore>()), m_model(new ProductGridModel(this)),
      m_reload(new QTimer(this))
{
    setObjectName(QStringLiteral("posScreen"));
    showBackButton();
    m_connection = new QLabel(this);
    m_connection->setObjectName(QStringLiteral("connectionStatus"));
    m_connection->setContentsMargins(0, 0, 20, 0);
    appBar()->addAction(m_connection);
    m_searchButton = new QToolButton(this);
    m_searchButton->setObjectName(QStringLiteral("openProductSelector"));
    m_searchButton->setIcon(AppIcons::icon(QStringLiteral("search")));
    m_searchButton->setIconSize({24, 24});
    appBar()->addAction(m_searchButton);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_cartSlot = buildCartSlot();
    m_productArea = buildProductArea();
    row->addWidget(m_cartSlot, 1);
    row->addWidget(m_productArea, 2);
    body()->addLayout(row);

    m_reload->setSingleShot(true);
    m_reload->setInterval(reloadDelayMsecs);
    connect(m_reload, &QTimer::timeout, this, &PosScreen::loadLists);
    m_scanner = new BarcodeKeyboardListener(
        this, [this](const QString& code) { detach(handleScan(code)); });

    watchErrors(m_orderStore.errorStore());
    connect(&m_orderStore, &OrderStore::productsResponseChanged, this, &PosScreen::showProducts);
    connect(&m_orderStore, &OrderStore::categoriesResponseChanged, this, &PosScreen::rebuildChips);
    connect(&m_orderStore, &OrderStore::cartChanged, this, &PosScreen::showCart);
    connect(&m_orderStore, &OrderStore::newOrderChanged, this, &PosScreen::showCart);
    connect(&m_storeStore, &StoreStore::primaryCurrencyChanged, this,
        [this] { m_model->setCurrency(m_storeStore.primaryCurrency()); });
    connect(&m_userStore, &UserStore::hasConnectionChanged, this, &PosScreen::showConnection);
    connect(m_searchButton, &QToolButton::clicked, this, [this] { detach(openProductSelector()); });
    connect(m_grid, &ProductGrid::productActivated, this,
        [this](const std::shared_ptr<Product>& p) { detach(handleAddToCart(p)); });

    m_model->setCurrency(m_storeStore.primaryCurrency());
    showProducts();
    showCart();
    showConnection();
    detach(m_orderStore.getSavedOrders());
    retranslate();
}

PosScreen::~PosScreen()
{
    // A customer chosen for this sale does not outlive the screen; the lines stay.
    if (const auto& order = m_orderStore.newOrder()) {
        order->customerId.reset();
        order->customer.reset();
    }
    m_orderStore.assignCustomer({});
}

QWidget* PosScreen::buildCartSlot()
{
    // The cart panel's place: the lines of the sale in progress.
    auto* slot = new QWidget(this);
    slot->setObjectName(QStringLiteral("cartPanel"));
    auto* outer = new QVBoxLayout(slot);
    outer->setContentsMargins(cartMargin, 0, cartMargin, cartMargin);
    auto* frame = new QFrame(slot);
    frame->setProperty("card", true);
    auto* layout = new QVBoxLayout(frame);
    m_cartTitle = new QLabel(frame);
    m_cartTitle->setObjectName(QStringLiteral("cartTitle"));
    m_cartLines = new QListWidget(frame);
    m_cartLines->setObjectName(QStringLiteral("cartLines"));
    m_cartLines->setFrameShape(QFrame::NoFrame);
    m_cartLines->setFocusPolicy(Qt::NoFocus);
    m_cartEmpty = new QLabel(frame);
    m_cartEmpty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_cartTitle);
    layout->addWidget(m_cartLines, 1);
    layout->addWidget(m_cartEmpty, 1);
    outer->addWidget(frame);
    return slot;
}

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
    m_createProduct = addBoxButton(area);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_createProduct);
    column->addLayout(searchRow);
    column->addSpacing(5);

    m_chipScroll = new QScrollArea(area);
    m_chipScroll->setObjectName(QStringLiteral("categoryChips"));
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setFixedHeight(48);
    m_chipHost = new QWidget(m_chipScroll);
    m_chipRow = new QHBoxLayout(m_chipHost);
    m_chipRow->setContentsMargins(0, 4, 0, 4);
    m_chipScroll->setWidget(m_chipHost);
    column->addWidget(m_chipScroll);

    m_grid = new ProductGrid(m_model, false, area);
    m_grid->setObjectName(QStringLiteral("productGrid"));
    column->addWidget(m_grid, 1);

    // Only the user's own edits search; text set by the program does not.
    connect(m_search, &QLineEdit::textEdited, this,
        [this](const QString& text) { detach(m_orderStore.getProducts(text, 1)); });
    connect(m_createProduct, &QPushButton::clicked, this,
        [this] { detach(createProduct(newProduct(std::nullopt))); });
    return area;
}

void PosScreen::fillChips(QHBoxLayout* row, QWidget* parent)
{
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& response = m_orderStore.categoriesResponse();
    if (!response) {
        row->addStretch();
        return;
    }
    const std::optional<qint64> selected
        = m_selectedCategory ? m_selectedCategory->id : std::nullopt;
    for (const auto& category : response->getCategoriesWithAll()) {
        auto* chip = new QPushButton(translate(category->name.value_or(QString())), parent);
        chip->setObjectName(category->id ? QStringLiteral("chip_%1").arg(*category->id)
                                         : QStringLiteral("chip_all"));
        chip->setProperty("chip", true);
        chip->setProperty("categoryId", category->id ? *category->id : QVariant());
        chip->setProperty("selected", category->id == selected);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::NoFocus);
        connect(chip, &QPushButton::clicked, this, [this, category] { chooseCategory(category); });
        row->addWidget(chip);
    }
    row->addStretch();
}

void PosScreen::rebuildChips()
{
    fillChips(m_chipRow, m_chipHost);
    if (m_selector && m_selectorChips)
        fillChips(m_selectorChips, m_selectorChipHost);
}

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

void PosScreen::chooseCategory(std::shared_ptr<Category> category)
{
    m_selectedCategory = category;
    markSelectedChip(m_chipHost);
    if (m_selectorChipHost)
        markSelectedChip(m_selectorChipHost);
    // The selector's search text goes with a chip, on both layouts.
    const QString text = m_selectorSearch ? m_selectorSearch->text() : m_selectorText;
    detach(m_orderStore.getProducts(text, 1, category ? category->id : std::nullopt));
}

void PosScreen::showProducts()
{
    const auto& response = m_orderStore.productsResponse();
    std::vector<std::shared_ptr<Product>> products;
    if (response && response->data)
        products = *response->data;
    m_model->setProducts(std::move(products));
    m_model->setCart(m_orderStore.items());
}

void PosScreen::showCart()
{
    m_model->setCart(m_orderStore.items());
    m_cartLines->clear();
    for (const auto& line : m_orderStore.items()) {
        if (!line)
            continue;
        const QString text = helpers::formatNumber(line->quantity) + QStringLiteral(" x ")
            + line->name.value_or(QString()) + QStringLiteral("    ")
            + helpers::getAmountWithCurrency(line->price.value_or(0) * line->quantity.value_or(0),
                m_storeStore.primaryCurrency().get());
        m_cartLines->addItem(text);
    }
    const bool empty = m_orderStore.items().empty();
    m_cartLines->setVisible(!empty);
    m_cartEmpty->setVisible(empty);
}

void PosScreen::showConnection()
{
    const bool online = m_userStore.hasConnection();
    m_connection->setPixmap(
        AppIcons::pixmap(online ? QStringLiteral("wifi") : QStringLiteral("wifi_off"),
            online ? QColor(0x43, 0xA0, 0x47) : QColor(0xE5, 0x39, 0x35), 22, devicePixelRatioF()));
    m_connection->setProperty("online", online);
    m_connection->setToolTip(translate(online ? "online" : "offline"));
}

void PosScreen::applyLayout()
{
    m_wide = Responsive::isDesktop(this);
    m_productArea->setVisible(m_wide);
    m_searchButton->setVisible(!m_wide);
}

void PosScreen::loadLists()
{
    if (!m_orderStore.newOrder() || !m_orderStore.newOrder()->uuid)
        m_orderStore.createNewForm(m_userStore.authUser(), m_storeStore.currentStore());
    if (m_orderStore.loading())
        return;
    detach(m_orderStore.getProducts());
    detach(m_orderStore.getCustomers());
    detach(m_orderStore.getCategories());
}

void PosScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    applyLayout();
    loadLists();
}

void PosScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    applyLayout();
    if (m_loadedOnce && event->oldSize().isValid() && event->oldSize() != event->size())
        m_reload->start();
}

void PosScreen::retranslate()
{
    appBar()->setTitle(translate("sale"));
    m_search->setPlaceholderText(translate("search_product"));
    m_createProduct->setToolTip(translate("create_product"));
    m_searchButton->setToolTip(translate("search_product"));
    m_cartTitle->setText(translate("cart"));
    m_cartEmpty->setText(translate("cart_empty"));
    m_model->retranslate();
    showConnection();
    rebuildChips();
    if (m_loadedOnce)
        m_reload->start();
}

QCoro::Task<void> PosScreen::handleAddToCart(
    std::shared_ptr<Product> product, std::optional<QString> barcode)
{
    if (!product)
        co_return;
    std::vector<std::shared_ptr<Variant>> variants = saleVariants(*product);
    if (variants.empty()) {
        m_orderStore.addToCart(product);
        co_return;
    }
    std::shared_ptr<Variant> chosen;
    if (variants.size() == 1) {
        chosen = variants.front();
    } else if (barcode) {
        for (const auto& variant : variants) {
            if (variant->barcode == barcode) {
                chosen = variant;
                break;
            }
        }
    }
    QPointer self(this);
    QPointer<AddToCartDialog> dialog = new AddToCartDialog(*product, std::move(variants),
        std::move(chosen), m_storeStore.primaryCurrency().get(), this);
    const bool added = co_await dialog->ask();
    if (!self || !dialog)
        co_return;
    const AddToCartDialog::Line line = dialog->line();
    delete dialog.data();
    if (added)
        m_orderStore.addToCart(product, line.variant, line.quantity, line.note);
}

QCoro::Task<void> PosScreen::handleScan(QString code)
{
    if (code.isEmpty())
        co_return;
    QPointer self(this);
    std::optional<Product> found;
    try {
        QString lookedUp = code;
        Product product = co_await m_productStore.findProductByBarcode(std::move(lookedUp));
        found = std::move(product);
    } catch (...) {
        found.reset();
    }
    if (!self)
        co_return;
    if (!found) {
        co_await askToCreateProduct(code);
        co_return;
    }
    // Found through a variant's code only: the product itself carries no code.
    if (!found->barcode)
        co_return;
    auto product = std::make_shared<Product>(std::move(*found));
    std::optional<QString> scanned = code;
    co_await handleAddToCart(std::move(product), std::move(scanned));
}

QCoro::Task<void> PosScreen::askToCreateProduct(QString barcode)
{
    QPointer self(this);
    auto* content = new QLabel(
        translate("do_you_want_to_create_product", {{QStringLiteral("barcode"), barcode}}));
    content->setObjectName(QStringLiteral("createProductQuestion"));
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("product_not_found"), translate("yes"), this);
    dialog->setObjectName(QStringLiteral("createProductDialog"));
    dialog->cancelButton()->setText(translate("no"));
    const bool yes = co_await dialog->ask();
    if (dialog)
        delete dialog.data();
    if (!self || !yes)
        co_return;

    std::shared_ptr<Product> product;
    try {
        QString lookedUp = barcode;
        Product global = co_await m_productStore.getGlobalProductByBarcode(std::move(lookedUp));
        product = std::make_shared<Product>(std::move(global));
    } catch (...) {
        product.reset();
    }
    if (!self)
        co_return;
    if (!product)
        product = newProduct(barcode);
    co_await createProduct(std::move(product));
}

std::shared_ptr<Product> PosScreen::newProduct(std::optional<QString> barcode) const
{
    auto product = std::make_shared<Product>();
    product->status = 1;
    product->type = 1;
    product->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const auto& store = m_storeStore.currentStore())
        product->storeId = store->id;
    if (const auto& user = m_userStore.authUser())
        product->userId = user->id;
    product->barcode = std::move(barcode);
    return product;
}

QCoro::Task<void> PosScreen::createProduct(std::shared_ptr<Product> product)
{
    QPointer self(this);
    m_productStore.setProductActionType(QStringLiteral("create"));
    m_productStore.setProduct(std::move(product));
    std::optional<Product> saved = co_await ProductCUScreen::openAsDialog(this);
    if (!self || !saved)
        co_return;
    auto added = std::make_shared<Product>(std::move(*saved));
    detach(m_orderStore.getProducts(QString()));
    co_await handleAddToCart(std::move(added));
}

QCoro::Task<void> PosScreen::openProductSelector()
{
    if (m_selector)
        co_return;
    QPointer self(this);
    QWidget* window = this->window();
    QPointer<QDialog> dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("productSelector"));
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* top = new QHBoxLayout;
    auto* back = new QToolButton(dialog);
    back->setObjectName(QStringLiteral("selectorBack"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back")));
    auto* search = new QLineEdit(m_selectorText, dialog);
    search->setObjectName(QStringLiteral("selectorSearch"));
    search->setPlaceholderText(translate("search_product"));
    search->setFixedHeight(45);
    auto* create = addBoxButton(dialog);
    create->setObjectName(QStringLiteral("selectorCreateProduct"));
    top->addWidget(back);
    top->addWidget(search, 1);
    top->addWidget(create);
    layout->addLayout(top);
    auto* chipScroll = new QScrollArea(dialog);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(48);
    auto* chipHost = new QWidget(chipScroll);
    auto* chips = new QHBoxLayout(chipHost);
    chips->setContentsMargins(0, 4, 0, 4);
    chipScroll->setWidget(chipHost);
    layout->addWidget(chipScroll);
    auto* grid = new ProductGrid(m_model, true, dialog);
    grid->setObjectName(QStringLiteral("selectorGrid"));
    layout->addWidget(grid, 1);
    auto* done = new QPushButton(translate("done"), dialog);
    done->setObjectName(QStringLiteral("selectorDone"));
    done->setProperty("variant", QStringLiteral("accent"));
    layout->addWidget(done);

    m_selector = dialog;
    m_selectorSearch = search;
    m_selectorChips = chips;
    m_selectorChipHost = chipHost;
    fillChips(chips, chipHost);
    connect(back, &QToolButton::clicked, dialog, &QDialog::reject);
    connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_selectorText = text;
        detach(m_orderStore.getProducts(text));
    });
    connect(create, &QPushButton::clicked, this,
        [this] { detach(createProduct(newProduct(std::nullopt))); });
    connect(grid, &ProductGrid::productActivated, this,
        [this](const std::shared_ptr<Product>& p) { detach(handleAddToCart(p)); });
    dialog->setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!self)
        co_return;
    m_selector = nullptr;
    m_selectorSearch = nullptr;
    m_selectorChips = nullptr;
    m_selectorChipHost = nullptr;
    if (dialog)
        delete dialog.data();
}
