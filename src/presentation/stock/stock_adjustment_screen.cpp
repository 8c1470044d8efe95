/*
 * Builds the stock adjustment screen: a grid of product or ingredient tiles beside a cart of
 * adjustment lines, with a supplier chosen from the app bar. Tile taps, keyboard-wedge scans and
 * newly created products all end in StockStore::addToCart, through a variant dialog when a product
 * has variants. The store's cart, response and supplier signals drive showCart, showTiles and
 * showSupplier, so the widgets are redrawn from the store's state and not changed in place. On a
 * narrow window the tiles panel becomes a second page of m_pages opened from the app bar, and on a
 * wide one it moves back into the row beside the cart. Dialogs are awaited as coroutines, and the
 * screen is reached after each await only through a QPointer, because it may be destroyed while a
 * dialog is open.
 */
#include "presentation/stock/stock_adjustment_screen.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <unordered_map>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/input_owner.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/screen_dialog.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"
#include "domain/entities/currency.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/store.h"
#include "domain/entities/supplier.h"
#include "domain/entities/user.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/order/widgets/add_to_cart_dialog.h"
#include "presentation/product/product_cu_screen.h"
#include "presentation/product/product_scan.h"
#include "presentation/product/store/product_store.h"
#include "presentation/product/unknown_code_prompt.h"
#include "presentation/stock/store/stock_store.h"
#include "presentation/supplier/store/supplier_store.h"
#include "presentation/supplier/supplier_screens.h"
#include "presentation/widgets/product_grid.h"
#include "utils/helpers.h"
#include "utils/widgets/barcode_keyboard_listener.h"
#include "utils/widgets/common_widget.h"
#include "utils/widgets/responsive.h"

namespace {

using AdjustmentColumn = RecordTableModel<Stock>::Column;

// An ingredient line is named by the ingredient alone. Otherwise the product name is used, with
// the variant in brackets: product "Tea" with variant "Large" gives "Tea (Large)". An ingredient
// without a name falls through to the product branch, and a line with neither product nor
// ingredient gives an empty string.
QString nameOfLine(const Stock& line)
{
    if (line.ingredient && line.ingredient->name)
        return *line.ingredient->name;
    QString name = line.product ? line.product->name.value_or(QString()) : QString();
    if (line.variant && line.variant->name)
        name += QStringLiteral(" (") + *line.variant->name + u')';
    return name;
}

// Sets the object name, a dynamic "variant" property and a pointing-hand cursor. Callers set the
// text, either right away or in retranslate.
QPushButton* button(const char* name, const char* variant, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("variant", QString::fromLatin1(variant));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The stores and the context come from the service locator, so this screen shares them with every
// other screen that uses them.
StockAdjustmentScreen::StockAdjustmentScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<StockStore>()), m_products(locator.get<ProductStore>()),
      m_context(locator.get<CurrentContext>()), m_suppliers(locator.get<SupplierStore>()),
      m_categories(locator.get<CategoryStore>()), m_pickProducts(new QToolButton(this)),
      m_supplierButton(new QToolButton(this)), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("stockAdjustmentScreen"));
    showBackButton();
    m_pickProducts->setObjectName(QStringLiteral("pickProducts"));
    m_pickProducts->setIcon(AppIcons::icon(QStringLiteral("search")));
    m_pickProducts->setAutoRaise(true);
    m_supplierButton->setObjectName(QStringLiteral("supplierButton"));
    m_supplierButton->setAutoRaise(true);
    m_supplierButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    appBar()->addAction(m_pickProducts);
    appBar()->addAction(m_supplierButton);

    // Both panels are built before the row. buildTilesPanel also creates m_tileModel, both grids
    // and the picker controls that the code below uses.
    m_tilesPanel = buildTilesPanel();
    m_cartPanel = buildCartPanel();
    auto* wide = new QWidget(this);
    auto* row = new QHBoxLayout(wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_tilesPanel, 2);
    row->addWidget(m_cartPanel, 1);
    // Page 0 of m_pages is the wide row. The picker adds the tiles panel as a page of its own when
    // it opens.
    m_pages->addWidget(wide);
    body()->addWidget(m_pages);
    // The whole screen takes scans from a keyboard-wedge scanner.
    new BarcodeKeyboardListener(this, [this](const QString& code) { handleScan(code); });

    watchErrors(m_store.errorStore());
    // cartChanged redraws the tiles as well as the cart, because each tile shows how much of it is
    // already in the cart.
    connect(&m_store, &StockStore::cartChanged, this, &StockAdjustmentScreen::showCart);
    connect(&m_store, &StockStore::cartChanged, this, &StockAdjustmentScreen::showTiles);
    connect(
        &m_store, &StockStore::productsResponseChanged, this, &StockAdjustmentScreen::showTiles);
    connect(
        &m_store, &StockStore::ingredientsResponseChanged, this, &StockAdjustmentScreen::showTiles);
    connect(&m_store, &StockStore::supplierChanged, this, &StockAdjustmentScreen::showSupplier);
    connect(&m_categories, &CategoryStore::categoriesResponseChanged, this,
        &StockAdjustmentScreen::showCategories);
    // The one app-bar button adds a supplier when none is set and shows the current one otherwise.
    connect(m_supplierButton, &QToolButton::clicked, this, [this] {
        detach(m_store.supplier() ? handleClickViewSupplier() : handleClickAddSupplier());
    });
    connect(m_pickProducts, &QToolButton::clicked, this, [this] {
        // Clearing the parent takes the panel out of the row's layout before it becomes a page;
        // resizeEvent puts it back into the row on a wide window.
        m_tilesPanel->setParent(nullptr);
        m_pages->addWidget(m_tilesPanel);
        m_pages->setCurrentWidget(m_tilesPanel);
        // The picker's own arrow leads back to the cart; the screen's would leave it.
        appBar()->setBackVisible(false);
        m_pickerBack->show();
        m_done->show();
        // Creating a product is offered only in product mode, and only to a user with the
        // create_product permission.
        m_createProduct->setVisible(!ingredientMode() && mayCreateProducts());
        // The narrow grid replaces the wide one while the picker is open. Both show the same
        // m_tileModel.
        m_wideTiles->hide();
        m_narrowTiles->show();
        // The picker opens with its search holding the keyboard.
        focusFirstField(window(), m_tilesPanel);
    });

    // Entering the screen empties the shared cart, so each adjustment starts with no lines.
    m_store.clearCart();
    // Pictures are shown only for products. The grids read the mode once here, while
    // ingredientMode() is read afresh everywhere else.
    const bool ingredients = ingredientMode();
    m_wideTiles->setPictures(!ingredients);
    m_narrowTiles->setPictures(!ingredients);
    // A load that is already running is not started again; its results reach the tiles through the
    // response signals connected above.
    if (!m_store.loading()) {
        if (ingredients)
            detach(m_store.getIngredients());
        else
            m_store.getProducts();
    }
    detach(m_store.getSuppliers());
    detach(m_categories.getCategories());
    // Each view is drawn once from what the stores already hold, and again whenever their signals
    // arrive.
    showCategories();
    showTiles();
    showCart();
    showSupplier();
    retranslate();
}

// Leaving the screen clears the shared cart and asks the store for the first page of stocks.
StockAdjustmentScreen::~StockAdjustmentScreen()
{
    m_store.clearCart();
    m_store.getStocks(1);
}

// Builds the search row, the category chips and two grids over one model. The wide grid sits
// beside the cart; the narrow one is shown only while the picker page is open.
QWidget* StockAdjustmentScreen::buildTilesPanel()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* top = new QHBoxLayout;
    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("searchProduct"));
    m_createProduct = new QToolButton(panel);
    m_createProduct->setObjectName(QStringLiteral("createProduct"));
    m_createProduct->setIcon(AppIcons::icon(QStringLiteral("add_box")));
    m_createProduct->setAutoRaise(true);
    // The picker-only controls start hidden. The pickProducts click shows them, and closePicker
    // hides them again.
    m_createProduct->hide();
    m_done = button("pickerDone", "primary", panel);
    m_done->hide();
    m_pickerBack = new QToolButton(panel);
    m_pickerBack->setObjectName(QStringLiteral("pickerBack"));
    m_pickerBack->setIcon(AppIcons::icon(QStringLiteral("arrow_back")));
    m_pickerBack->setAutoRaise(true);
    m_pickerBack->hide();
    top->addWidget(m_pickerBack);
    top->addWidget(m_search, 1);
    top->addWidget(m_createProduct);
    top->addWidget(m_done);
    layout->addLayout(top);
    m_chips = new QWidget(panel);
    new FlowLayout(m_chips);
    layout->addWidget(m_chips);
    m_tileModel = new ProductGridModel(this);
    m_tileModel->setStockCount(true);
    m_wideTiles = new ProductGrid(m_tileModel, false, panel);
    m_wideTiles->setObjectName(QStringLiteral("stockTiles"));
    m_narrowTiles = new ProductGrid(m_tileModel, true, panel);
    m_narrowTiles->setObjectName(QStringLiteral("stockPickerTiles"));
    m_narrowTiles->hide();
    // The grids take no focus, so the keyboard stays with the search field or wherever the
    // scanner's keys are going.
    m_wideTiles->setFocusPolicy(Qt::NoFocus);
    m_narrowTiles->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_wideTiles, 1);
    layout->addWidget(m_narrowTiles, 1);
    // textEdited, unlike textChanged, fires only for the user's typing, so text set from code
    // starts no search.
    connect(m_search, &QLineEdit::textEdited, this, &StockAdjustmentScreen::search);
    connect(
        m_wideTiles, &ProductGrid::productActivated, this, &StockAdjustmentScreen::tileActivated);
    connect(
        m_narrowTiles, &ProductGrid::productActivated, this, &StockAdjustmentScreen::tileActivated);
    connect(m_createProduct, &QToolButton::clicked, this,
        [this] { detach(createProduct(newProduct(std::nullopt))); });
    // Returns to page 0 and brings back the wide grid. Calling resizeEvent(nullptr) then moves the
    // tiles panel back beside the cart on a wide window, or hides it on a narrow one.
    const auto closePicker = [this] {
        m_pages->setCurrentIndex(0);
        appBar()->setBackVisible(true);
        m_pickerBack->hide();
        m_done->hide();
        m_createProduct->hide();
        m_narrowTiles->hide();
        m_wideTiles->show();
        resizeEvent(nullptr);
    };
    connect(m_done, &QPushButton::clicked, this, closePicker);
    connect(m_pickerBack, &QToolButton::clicked, this, closePicker);
    return panel;
}

// Reads the store's product type on every call.
bool StockAdjustmentScreen::ingredientMode() const
{
    return m_store.productType() == QStringLiteral("ingredient");
}

// Ingredient tiles are Product objects built in showTiles. The tapped tile is found by pointer in
// the model, and the ingredient at the same index in m_ingredientTiles is added. The size check
// skips a model row that has no matching ingredient.
void StockAdjustmentScreen::tileActivated(const std::shared_ptr<Product>& tile)
{
    if (!ingredientMode()) {
        detach(handleAddToCart(tile, nullptr));
        return;
    }
    for (int row = 0; row < m_tileModel->rowCount(); ++row)
        if (m_tileModel->product(row) == tile && size_t(row) < m_ingredientTiles.size())
            detach(handleAddToCart(nullptr, m_ingredientTiles[size_t(row)]));
}

QWidget* StockAdjustmentScreen::buildCartPanel()
{
    auto* panel = new QFrame;
    panel->setProperty("card", true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);
    // Formats a value in the context's primary currency; an absent value counts as 0.
    const auto amount = [this](std::optional<double> value) {
        return helpers::getAmountWithCurrency(
            value.value_or(0.0), m_context.primaryCurrency().get());
    };
    m_cartModel = new RecordTableModel<Stock>(
        {
            // The name over what the line does: quantity x cost, operation and note, so the
            // name keeps the width the cart panel has.
            {QStringLiteral("name"), [] { return translate("product_name"); },
                [amount](const Stock& s) {
                    // Quantity 3 and cost 2.5 give "3 x " followed by 2.5 in the primary currency.
                    // The translated operation and a non-empty note come after it, all joined by a
                    // middle dot.
                    QStringList what {helpers::formatNumber(s.quantity.value_or(0.0))
                        + QStringLiteral(" x ") + amount(s.cost)};
                    if (s.operation)
                        what << translate(QStringLiteral("operation_") + *s.operation);
                    if (s.note && !s.note->isEmpty())
                        what << *s.note;
                    // The name is the first line and the details the second; the 56-pixel row
                    // height set below holds both lines.
                    return QVariant(nameOfLine(s) + u'\n' + what.join(QStringLiteral("  ·  ")));
                },
                true,
                [this](const Stock& s) {
                    // Product lines lead with the product's picture.
                    if (!s.product)
                        return QVariant();
                    // The picture may arrive later. Its callback repaints the cart's viewport, and
                    // the QPointer skips the repaint if the view is gone.
                    QPointer<RecordTableView> cart = m_cart;
                    const QImage picture
                        = productPicture(s.product->imageUpload.value_or(QString()),
                            s.product->imageUrl.value_or(QString()), [cart] {
                                if (cart)
                                    cart->viewport()->update();
                            });
                    // Scales the picture to cover 40x40 and then crops the centre. A 200x100
                    // picture becomes 80x40, and the crop starts at x 20, y 0.
                    const QImage cover = picture.scaled(
                        40, 40, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                    return QVariant(
                        cover.copy((cover.width() - 40) / 2, (cover.height() - 40) / 2, 40, 40));
                }},
            {QStringLiteral("amount"), [] { return translate("total"); },
                [amount](const Stock& s) {
                    // The line total is cost times quantity, for example 2.5 x 4 = 10, with absent
                    // values counted as 0.
                    return QVariant(amount(s.cost.value_or(0.0) * s.quantity.value_or(0.0)));
                },
                true},
        },
        this);
    m_cart = new RecordTableView(panel);
    m_cart->setObjectName(QStringLiteral("stockCart"));
    m_cart->setModel(m_cartModel);
    m_cart->setNarrow(true);
    m_cart->setIconSize(QSize(40, 40));
    m_cart->setFocusPolicy(Qt::NoFocus);
    // The names take the room the amounts leave; a row holds the name's two lines.
    m_cart->fitColumn(QStringLiteral("amount"));
    m_cart->setWordWrap(false);
    m_cart->verticalHeader()->setDefaultSectionSize(56);
    layout->addWidget(m_cart, 1);
    // Shown in place of the table while the cart has no lines; showCart swaps the two.
    m_cartEmpty = new QLabel(panel);
    m_cartEmpty->setObjectName(QStringLiteral("cartEmpty"));
    m_cartEmpty->setAlignment(Qt::AlignCenter);
    m_cartEmpty->setEnabled(false);
    layout->addWidget(m_cartEmpty, 1);
    auto* totals = new QHBoxLayout;
    m_totalLabel = new QLabel(panel);
    m_total = new QLabel(panel);
    m_total->setObjectName(QStringLiteral("cartTotal"));
    m_totalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(m_totalLabel, 1);
    totals->addWidget(m_total, 1);
    layout->addLayout(totals);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    m_clear = button("clearCart", "danger", panel);
    m_submit = button("submitAdjustment", "success", panel);
    // Taps on the screen leave the focus where it was, so that a scanner's keys still reach it.
    for (QWidget* control : {static_cast<QWidget*>(m_clear), static_cast<QWidget*>(m_submit)})
        control->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(m_clear, 1);
    buttons->addWidget(m_submit, 1);
    layout->addLayout(buttons);
    // Only the store is cleared; the cartChanged signal then redraws the cart and the tiles.
    connect(m_clear, &QPushButton::clicked, this, [this] { m_store.clearCart(); });
    connect(m_submit, &QPushButton::clicked, this, [this] { detach(handleSubmitAdjustment()); });
    // Activating a row opens the edit dialog for that line.
    connect(m_cart, &RecordTableView::rowActivated, this,
        [this](int row) { detach(handleClickCartItem(m_cartModel->recordAt(row))); });
    return panel;
}

// Ingredients are searched by text alone. Products are searched from page 1 with no category
// filter, and m_categoryId keeps its value.
void StockAdjustmentScreen::search(const QString& text)
{
    if (m_store.productType() == QStringLiteral("ingredient"))
        detach(m_store.getIngredients(text));
    else // across every category; the chosen chip stays highlighted
        m_store.getProducts(text, 1);
}

// Rebuilds the chips on every call. The old chips are deleted first, so repeated calls do not pile
// up duplicate chips.
void StockAdjustmentScreen::showCategories()
{
    qDeleteAll(m_chips->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly));
    m_chips->setVisible(!ingredientMode());
    // "All" comes first and has no id, so it is the selected chip while m_categoryId is empty.
    std::vector<std::pair<QString, std::optional<qint64>>> entries {{translate("all"), {}}};
    const auto& response = m_categories.categoriesResponse();
    if (response && response->data)
        for (const auto& category : *response->data)
            if (category && category->id)
                entries.push_back({translate(category->name.value_or(QString())), category->id});
    for (const auto& [name, id] : entries) {
        auto* chip = new QPushButton(buttonText(name), m_chips);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setProperty("chip", true);
        // std::optional comparison: the "All" chip matches only an empty m_categoryId, and every
        // other chip matches only its own id.
        chip->setProperty("selected", id == m_categoryId);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::NoFocus);
        m_chips->layout()->addWidget(chip);
        const std::optional<qint64> chosen = id;
        // A chip keeps the typed search, loads page 1 of its category and redraws the chips so the
        // highlight moves to it.
        connect(chip, &QPushButton::clicked, this, [this, chosen] {
            m_categoryId = chosen;
            m_store.getProducts(m_search->text(), 1, chosen);
            showCategories();
        });
    }
}

// Rebuilds the tile list and, for each tile, the quantity of it already in the cart.
void StockAdjustmentScreen::showTiles()
{
    m_tileModel->setCurrency(m_context.primaryCurrency());
    std::unordered_map<qint64, double> byId;
    std::unordered_map<QString, double> byUuid;
    std::vector<std::shared_ptr<Product>> tiles;
    // m_ingredientTiles is refilled in step with tiles, so model row i and index i name the same
    // ingredient; tileActivated relies on this.
    m_ingredientTiles.clear();
    if (ingredientMode()) {
        // Ingredients go on the same tiles, without pictures: name, cost and stock.
        const auto& response = m_store.ingredientsResponse();
        if (response && response->data)
            for (const auto& ingredient : *response->data) {
                if (!ingredient)
                    continue;
                // Each ingredient becomes a new Product that carries only id, name, cost and
                // quantity.
                auto tile = std::make_shared<Product>();
                tile->id = ingredient->id;
                tile->name = ingredient->name;
                tile->cost = ingredient->cost;
                tile->quantity = ingredient->quantity;
                tiles.push_back(std::move(tile));
                m_ingredientTiles.push_back(ingredient);
            }
        // Cart quantities are summed per ingredient id: two lines of 2 and 3 for one ingredient
        // give 5.
        for (const auto& line : m_store.items())
            if (line && line->ingredientId)
                byId[*line->ingredientId] += line->quantity.value_or(0.0);
    } else {
        const auto& response = m_store.productsResponse();
        if (response && response->data)
            tiles = *response->data;
        // All the variants of a product count on its tile; unsent products by their uuid.
        for (const auto& line : m_store.items()) {
            if (!line)
                continue;
            // A line that has neither a product id nor a product uuid is not counted on any tile.
            if (line->productId)
                byId[*line->productId] += line->quantity.value_or(0.0);
            else if (line->product && line->product->uuid)
                byUuid[*line->product->uuid] += line->quantity.value_or(0.0);
        }
    }
    m_tileModel->setProducts(std::move(tiles));
    m_tileModel->setCartQuantities(std::move(byId), std::move(byUuid));
}

// The table and the empty label swap on the line count. The total reads as the quantity in
// brackets followed by the amount, for example "(5) " and then the currency amount.
void StockAdjustmentScreen::showCart()
{
    m_cartModel->setRecords(m_store.items());
    m_cart->setVisible(!m_store.items().empty());
    m_cartEmpty->setVisible(m_store.items().empty());
    m_total->setText(QStringLiteral("(") + helpers::formatNumber(m_store.totalQuantity())
        + QStringLiteral(") ")
        + helpers::getAmountWithCurrency(m_store.getTotal(), m_context.primaryCurrency().get()));
}

// With a supplier set, the button shows a person icon in the success colour and the supplier's
// name; without one, it shows an add icon and the translated word "supplier".
void StockAdjustmentScreen::showSupplier()
{
    const auto& supplier = m_store.supplier();
    m_supplierButton->setIcon(supplier
            ? AppIcons::icon(QStringLiteral("person"), roleColor(ColorRole::success))
            : AppIcons::icon(QStringLiteral("person_add")));
    m_supplierButton->setText(
        supplier ? buttonText(supplier->name.value_or(QString())) : translate("supplier"));
}

// Null variants are dropped first, so a product whose variant list holds only nulls is added
// directly.
QCoro::Task<void> StockAdjustmentScreen::handleAddToCart(std::shared_ptr<Product> product,
    std::shared_ptr<Ingredient> ingredient, std::optional<QString> scanned)
{
    std::vector<std::shared_ptr<Variant>> variants;
    if (product && product->variants)
        variants = *product->variants;
    std::erase(variants, nullptr);
    // Ingredients, and products without variants, go straight to the store with no dialog.
    if (ingredient || variants.empty()) {
        m_store.addToCart(product, nullptr, ingredient);
        co_return;
    }
    // Every variant is offered, whatever it is sold or bought as; a single one is chosen, and
    // so is the one whose own barcode was scanned.
    QPointer self(this);
    std::shared_ptr<Variant> chosen = productScan::chosenVariant(variants, scanned);
    QPointer<AddToCartDialog> dialog = new AddToCartDialog(
        *product, std::move(variants), std::move(chosen), m_context.primaryCurrency().get(), this);
    // Both the screen and the dialog are checked after the await, because either may have been
    // destroyed while the dialog was open.
    const bool added = co_await dialog->ask();
    if (!self || !dialog)
        co_return;
    // The chosen line is copied out before the dialog is deleted.
    const AddToCartDialog::Line line = dialog->line();
    delete dialog.data();
    // A cancelled dialog adds nothing.
    if (added)
        m_store.addToCart(product, line.variant, nullptr, line.quantity, line.note);
}

// Edits one cart line: quantity with plus and minus buttons, cost, operation, note, and a remove
// button. Confirming writes all of them back through changeQty.
QCoro::Task<void> StockAdjustmentScreen::handleClickCartItem(std::shared_ptr<Stock> line)
{
    if (!line)
        co_return;
    auto* content = new QWidget;
    content->setMinimumWidth(340);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* quantityRow = new QHBoxLayout;
    auto* minus = button("quantityMinus", "text", content);
    minus->setIcon(AppIcons::icon(QStringLiteral("remove")));
    auto* quantity = new TextFieldWidget(content);
    quantity->setObjectName(QStringLiteral("lineQuantity"));
    quantity->setLabel(translate("quantity"));
    FormParts::numberField(quantity);
    // Without grouping and with every decimal, so that confirming unchanged keeps the number.
    FormParts::showNumber(quantity, line->quantity);
    auto* plus = button("quantityPlus", "text", content);
    plus->setIcon(AppIcons::icon(QStringLiteral("add")));
    quantityRow->addWidget(minus, 0, Qt::AlignBottom);
    quantityRow->addWidget(quantity, 1);
    quantityRow->addWidget(plus, 0, Qt::AlignBottom);
    layout->addLayout(quantityRow);
    // Plus adds 1; minus takes 1 away only from a quantity above 1 (2.5, 1.5, 0.5).
    const auto reading = [quantity] { return FormParts::numberIn(quantity).value_or(0.0); };
    // showMinus runs once at the start and then on every text change, including the changes that
    // step makes.
    const auto showMinus = [minus, reading] { minus->setEnabled(reading() > 1.0); };
    const auto step = [quantity, reading](double by) {
        // Writes the sum without thousands separators so that numberIn can read it back. An
        // unreadable field counts as 0, so pressing plus then gives 1.
        quantity->setText(helpers::formatNumberWithoutComma(reading() + by));
    };
    showMinus();
    connect(quantity->lineEdit(), &QLineEdit::textChanged, content, showMinus);
    // The click checks the reading again rather than trusting the button's enabled state.
    connect(minus, &QPushButton::clicked, content, [step, reading] {
        if (reading() > 1.0)
            step(-1.0);
    });
    connect(plus, &QPushButton::clicked, content, [step] { step(1.0); });
    auto* cost = new TextFieldWidget(content);
    cost->setObjectName(QStringLiteral("lineCost"));
    cost->setLabel(translate("cost"));
    FormParts::numberField(cost);
    FormParts::showNumber(cost, line->cost);
    layout->addWidget(cost);
    auto* operation = new QComboBox(content);
    operation->setObjectName(QStringLiteral("lineOperation"));
    FormParts::keepWheelForPage(operation);
    // Each item shows the translated operation name and carries the raw operation code as data;
    // that code is what changeQty receives.
    for (const QString& op : stockOperations())
        operation->addItem(translate(QStringLiteral("operation_") + op), op);
    // The line's own operation, never the one last picked for another line.
    operation->setCurrentIndex(
        std::max(0, operation->findData(line->operation.value_or(QStringLiteral("add")))));
    auto* operationLabel = new QLabel(translate("operation"), content);
    operationLabel->setProperty("fieldLabel", true);
    layout->addWidget(operationLabel);
    layout->addWidget(operation);
    auto* note = new TextFieldWidget(content);
    note->setObjectName(QStringLiteral("lineNote"));
    note->setLabel(translate("note"));
    note->setText(line->note.value_or(QString()));
    layout->addWidget(note);
    auto* remove = button("removeFromCart", "danger", content);
    remove->setText(translate("remove_from_cart"));
    layout->addWidget(remove, 0, Qt::AlignLeft);

    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, nameOfLine(*line), translate("confirm"), this);
    dialog->setObjectName(QStringLiteral("cartLineDialog"));
    // Removing rejects the dialog, so the confirmed branch below does not run and nothing is
    // written back.
    connect(remove, &QPushButton::clicked, dialog, [this, line, dialog] {
        m_store.removeFromCart(*line);
        dialog->reject();
    });
    // A quantity or cost that is no number, or a typed one past the bound, keeps the dialog
    // open with the message under the field.
    dialog->setConfirmHandler([quantity, cost]() -> QCoro::Task<bool> {
        co_return FormParts::numbersFit({quantity, cost});
    });
    const bool confirmed = co_await dialog->ask();
    if (confirmed) {
        const QString noteText = note->text();
        // An empty note is stored as absent. A quantity that does not read as a number becomes 1.
        m_store.changeQty(*line, FormParts::numberIn(cost),
            noteText.isEmpty() ? std::nullopt : std::optional(noteText),
            operation->currentData().toString(), FormParts::numberIn(quantity).value_or(1.0));
    }
    if (dialog)
        dialog->deleteLater();
}

// Supplier picker: a search field, a list refilled from the store's suppliers on every
// suppliersChanged, and a button that opens the supplier form.
QCoro::Task<void> StockAdjustmentScreen::handleClickAddSupplier()
{
    QPointer self(this);
    auto* content = new QWidget;
    content->setMinimumSize(380, 360);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    auto* query = new QLineEdit(content);
    query->setObjectName(QStringLiteral("supplierSearch"));
    query->setPlaceholderText(translate("search_supplier"));
    // The last typed query is kept in m_supplierQuery and put back into the field when the picker
    // opens again.
    query->setText(m_supplierQuery);
    auto* add = button("addSupplier", "text", content);
    add->setIcon(AppIcons::icon(QStringLiteral("add")));
    add->setToolTip(translate("create_supplier"));
    top->addWidget(query, 1);
    top->addWidget(add);
    layout->addLayout(top);
    auto* list = new QListWidget(content);
    list->setObjectName(QStringLiteral("supplierChoices"));
    list->setSpacing(4);
    layout->addWidget(list, 1);
    const auto fill = [this, list] {
        list->clear();
        for (const auto& s : m_store.suppliers())
            if (s) {
                QStringList contact;
                // The contact line joins the email and the phone, skipping those that are empty.
                for (const auto& part : {s->email, s->phone})
                    if (part && !part->isEmpty())
                        contact << *part;
                list->addItem(s->name.value_or(QString()) + u'\n' + contact.join(u' '));
            }
    };
    fill();
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("supplier"), std::nullopt, this);
    dialog->setObjectName(QStringLiteral("supplierPicker"));
    // The picker has no confirm button; choosing a row closes it by accepting it.
    dialog->confirmButton()->hide();
    // The list is the connection's context, so the refill connection ends when the list is
    // destroyed.
    connect(&m_store, &StockStore::suppliersChanged, list, fill);
    connect(query, &QLineEdit::textEdited, dialog, [this](const QString& text) {
        m_supplierQuery = text;
        detach(m_store.getSuppliers(text));
    });
    connect(list, &QListWidget::clicked, dialog, [this, dialog](const QModelIndex& index) {
        const auto& suppliers = m_store.suppliers();
        // The clicked row indexes the store's supplier vector, the same vector that fill walked.
        if (size_t(index.row()) < suppliers.size())
            m_store.setSupplier(suppliers[size_t(index.row())]);
        dialog->accept();
    });
    // created is shared with createSupplier, so that once the picker has closed this coroutine
    // knows a supplier was made.
    auto created = std::make_shared<bool>(false);
    connect(add, &QPushButton::clicked, dialog,
        [this, dialog, created] { detach(createSupplier(dialog, created)); });
    co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
    // A supplier created from the picker shows its details once the picker has gone.
    if (self && *created)
        co_await handleClickViewSupplier();
}

// Puts an empty supplier for the current store and the "create" action on SupplierStore, then runs
// the supplier form as a dialog.
QCoro::Task<void> StockAdjustmentScreen::createSupplier(
    QPointer<ConfirmDialog> picker, std::shared_ptr<bool> created)
{
    QPointer self(this);
    auto supplier = std::make_shared<Supplier>();
    // Without a current store, storeId stays unset.
    if (const std::shared_ptr<StoreModel> store = m_context.store())
        supplier->storeId = store->id;
    m_suppliers.setSupplier(supplier);
    m_suppliers.setSupplierActionType(QStringLiteral("create"));
    QCoro::Task<std::optional<Supplier>> form
        = ScreenDialog::run<Supplier>(new SupplierCUScreen, this);
    // An empty result means the form was left without saving.
    std::optional<Supplier> saved = co_await std::move(form);
    if (!self || !saved)
        co_return;
    // The new supplier is the adjustment's at once.
    m_store.setSupplier(std::make_shared<Supplier>(std::move(*saved)));
    // The supplier list is reloaded with no filter.
    detach(m_store.getSuppliers(QString()));
    *created = true;
    // The picker may already be closed. Accepting it ends handleClickAddSupplier's await, which
    // then opens the new supplier's details.
    if (picker)
        picker->accept();
}

// Lists name, email, phone and address, each as a translated label and its value; an absent value
// is shown as empty.
QCoro::Task<void> StockAdjustmentScreen::handleClickViewSupplier()
{
    const auto supplier = m_store.supplier();
    if (!supplier)
        co_return;
    QStringList lines;
    for (const auto& [key, value] :
        {std::pair {"name", supplier->name}, std::pair {"email", supplier->email},
            std::pair {"phone", supplier->phone}, std::pair {"address", supplier->address}})
        lines << translate(QString::fromLatin1(key)) + QStringLiteral(": ")
                + value.value_or(QString());
    QLabel* content = plainLabel(lines.join(u'\n'));
    content->setObjectName(QStringLiteral("supplierDetails"));
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("supplier"), translate("ok"), this);
    dialog->setObjectName(QStringLiteral("supplierView"));
    // The cancel button is relabelled as removal. Its click also clears the supplier in the store.
    dialog->cancelButton()->setText(translate("remove_from_cart"));
    dialog->cancelButton()->setObjectName(QStringLiteral("removeSupplier"));
    connect(dialog->cancelButton(), &QPushButton::clicked, this,
        [this] { m_store.setSupplier(nullptr); });
    co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
}

// Empty codes are ignored. The lookup runs in a detached coroutine that reaches the screen only
// through a QPointer, which is checked after the await.
void StockAdjustmentScreen::handleScan(const QString& code)
{
    if (code.isEmpty())
        return;
    QPointer self(this);
    // The pointer and the code are passed as parameters, not captured. That way they live in the
    // coroutine frame after the temporary lambda object is gone.
    detach([](QPointer<StockAdjustmentScreen> screen, QString scanned) -> QCoro::Task<void> {
        QString lookedUp = scanned;
        // lookUp receives a moved copy, so scanned is still available for the steps below.
        productScan::Match match
            = co_await productScan::lookUp(screen->m_products, std::move(lookedUp));
        if (!screen)
            co_return;
        // Any other kind of match does nothing.
        if (match.kind == productScan::Match::Kind::unknown) {
            // Only a user who may create products is offered to create one.
            if (screen->mayCreateProducts())
                co_await screen->askToCreateProduct(scanned);
            else
                CommonWidget::toast(translate("product_not_found"), ToastTypes::error);
        } else if (match.kind == productScan::Match::Kind::product) {
            std::shared_ptr<Product> product = std::move(match.product);
            std::optional<QString> code = scanned;
            co_await screen->handleAddToCart(std::move(product), nullptr, std::move(code));
        }
    }(self, code));
}

// A product built from the prompt goes on to createProduct. A declined prompt, or a screen closed
// meanwhile, stops here.
QCoro::Task<void> StockAdjustmentScreen::askToCreateProduct(QString code)
{
    QPointer self(this);
    std::shared_ptr<Product> product
        = co_await askToCreateProductFor(this, m_products, m_context, std::move(code));
    if (!self || !product)
        co_return;
    co_await createProduct(std::move(product));
}

std::shared_ptr<Product> StockAdjustmentScreen::newProduct(std::optional<QString> barcode) const
{
    return productScan::newProduct(m_context, std::move(barcode));
}

bool StockAdjustmentScreen::mayCreateProducts() const
{
    return m_context.can(QStringLiteral("create_product"));
}

// The permission is checked again here, because both the picker button and the scan path reach
// this method.
QCoro::Task<void> StockAdjustmentScreen::createProduct(std::shared_ptr<Product> product)
{
    if (!mayCreateProducts())
        co_return;
    QPointer self(this);
    m_products.setProduct(std::move(product));
    m_products.setProductActionType(QStringLiteral("create"));
    // The product and the "create" action are set on the shared ProductStore before the form
    // opens.
    QCoro::Task<std::optional<Product>> form = ScreenDialog::run<Product>(
        new ProductCUScreen, this, QStringLiteral("productFormDialog"));
    std::optional<Product> saved = co_await std::move(form);
    if (!self || !saved)
        co_return;
    // Into the cart as it is (quantity 1, no variant), then the tiles without search.
    m_store.addToCart(std::make_shared<Product>(std::move(*saved)));
    m_store.getProducts(QString());
}

QCoro::Task<void> StockAdjustmentScreen::handleSubmitAdjustment()
{
    // m_busy blocks a second submission while one is asking or sending.
    if (m_busy)
        co_return;
    QPointer self(this);
    // The last submission's answer was lost and the history does not show it: sending again
    // may book the cart twice, which the cashier accepts in so many words first.
    const bool resend = m_store.submissionUnconfirmed() && !m_store.mustCheckHistory();
    if (resend) {
        m_busy = true;
        QCoro::Task<bool> asking = confirmResend();
        const bool accepted = co_await std::move(asking);
        // A destroyed screen returns without touching m_busy.
        if (!self)
            co_return;
        m_busy = false;
        if (!accepted)
            co_return;
    }
    // The question shows the cart's total quantity.
    auto* content = new QLabel(translate("stock_adjustment_submit_confirm",
        {{QStringLiteral("total_qty"), helpers::formatNumber(m_store.totalQuantity())}}));
    content->setObjectName(QStringLiteral("submitQuestion"));
    content->setWordWrap(true);
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("stock_adjustment"), translate("submit"), this);
    dialog->setObjectName(QStringLiteral("submitDialog"));
    // A refused submission leaves the dialog open with the cart as it was; one whose answer
    // was lost closes it, keeping the cart, once the history has been reloaded (the store
    // tells it done when the history shows the lines booked).
    auto answerLost = std::make_shared<bool>(false);
    dialog->setConfirmHandler([this, answerLost, resend]() -> QCoro::Task<bool> {
        QCoro::Task<ActionOutcome<bool>> run = m_store.stockAdjustment(resend);
        ActionOutcome<bool> outcome = co_await std::move(run);
        *answerLost = outcome.failure && StockStore::answerLost(*outcome.failure);
        co_return outcome.ok() || *answerLost;
    });
    m_busy = true;
    const bool done = co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
    m_busy = false;
    // A cancelled dialog and a lost answer both leave the cart and the tiles as they are.
    if (!done || *answerLost)
        co_return;
    m_store.clearCart();
    // The tiles show the stock the adjustment has just changed.
    reloadTiles();
    CommonWidget::toast(translate("stock_adjustment_proceed_successfully"), ToastTypes::success);
}

// Asks once with the resend-risk text and returns whether the dialog was accepted.
QCoro::Task<bool> StockAdjustmentScreen::confirmResend()
{
    auto* content = new QLabel(translate("stock_adjustment_resend_risk"));
    content->setObjectName(QStringLiteral("resendQuestion"));
    content->setWordWrap(true);
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("stock_adjustment"), translate("submit"), this);
    dialog->setObjectName(QStringLiteral("resendDialog"));
    const bool accepted = co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
    co_return accepted;
}

// An empty search is passed as absent. Ingredients reload by text; products with text reload page
// 1 across all categories, and without text they reload page 1 of the chosen category.
void StockAdjustmentScreen::reloadTiles()
{
    const QString text = m_search->text();
    const std::optional<QString> searched
        = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (ingredientMode())
        detach(m_store.getIngredients(searched));
    else if (searched) // a search looks in every category, as typed
        m_store.getProducts(searched, 1);
    else
        m_store.getProducts(std::nullopt, 1, m_categoryId);
}

// Sets every translated text. showSupplier and showCart run again because their texts are
// translated too.
void StockAdjustmentScreen::retranslate()
{
    appBar()->setTitle(translate("stock_adjustment"));
    m_pickProducts->setToolTip(translate("search_product"));
    m_pickerBack->setToolTip(translate("back"));
    m_createProduct->setToolTip(translate("create_product"));
    m_search->setPlaceholderText(translate("search_product"));
    m_done->setText(translate("done"));
    m_totalLabel->setText(translate("total"));
    m_cartEmpty->setText(translate("cart_empty"));
    m_clear->setText(translate("clear"));
    m_submit->setText(translate("submit"));
    m_cartModel->retranslate();
    showSupplier();
    showCart();
}

// closePicker also calls this with null to re-lay the page without a resize; only real events go
// to the base handler.
void StockAdjustmentScreen::resizeEvent(QResizeEvent* event)
{
    if (event)
        Screen::resizeEvent(event);
    const bool wide = Responsive::isDesktop(this);
    // The picker button is shown only on narrow windows, where the tiles are not beside the cart.
    m_pickProducts->setVisible(!wide);
    // While the picker page is open, the panel stays where it is.
    if (m_pages->currentIndex() != 0)
        return;
    // Wide: the tiles beside the cart; narrow: the cart alone, tiles from the app bar.
    if (wide && m_tilesPanel->parent() != m_pages->widget(0)) {
        m_pages->removeWidget(m_tilesPanel);
        static_cast<QHBoxLayout*>(m_pages->widget(0)->layout())->insertWidget(0, m_tilesPanel, 2);
    }
    // Page 0 is current here, so on a narrow window the panel is hidden and only the cart shows.
    m_tilesPanel->setVisible(wide || m_pages->currentWidget() == m_tilesPanel);
}
