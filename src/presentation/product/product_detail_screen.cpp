/*
 * Shows ProductStore's current product read-only: its fields, then either its recipe or a
 * label-print button, then one card per variant, with app-bar actions for stock history, recipe,
 * edit and delete. The constructor connects store and context signals, draws the current product
 * through retranslate, and starts getProduct and loadPrinters detached. Each productChanged or
 * currency change rebuilds the whole scroll page through showProduct and buildContent. Label
 * printing runs from showLabelDialog into handlePressPrint and then PrintDispatcher, and
 * m_labelPrinter and m_labelCount persist between dialogs. Deleting goes through m_writes, whose
 * callback closes the screen.
 */
#include "presentation/product/product_detail_screen.h"

#include <cmath>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/http/loading_indicator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/printable_view.h"
#include "core/widgets/record_image.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/context/current_context.h"
#include "presentation/printer/store/printer_store.h"
#include "presentation/printing/print_dispatcher.h"
#include "presentation/printing/print_requests.h"
#include "presentation/printing/product_label.h"
#include "presentation/product/store/product_store.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/stock/store/stock_store.h"
#include "utils/helpers.h"
#include "utils/widgets/common_widget.h"

namespace {

// The content column never grows past this width. Stretches on both sides center it on wider
// windows.
constexpr int contentWidth = 640;
constexpr int productDetailPictureSide = 200;
constexpr int previewFontSize = 16;

// A recipe quantity as a plain decimal with at least one decimal digit: 1 reads "1.0".
QString recipeQuantity(std::optional<double> quantity)
{
    // A missing quantity gives an empty string, so the recipe row shows no value.
    if (!quantity)
        return {};
    const double q = *quantity;
    // Non-whole values use up to 15 significant digits and drop trailing zeros, so 2.5 reads "2.5"
    // rather than "2.500000".
    return q == std::floor(q) ? QString::number(q, 'f', 1) : QString::number(q, 'g', 15);
}

// Builds a flat app-bar tool button. The object name identifies it and the icon is looked up by
// name. Auto-raise keeps it borderless until hovered.
QToolButton* actionButton(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(AppIcons::icon(QString::fromLatin1(icon)));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Label rows: a translated key at the left half, its value at the right, a thin line above.
class FieldRows {
public:
    // The grid has no parent here. It is adopted by whichever layout the caller adds layout() to,
    // while each row's widgets are parented to the given widget.
    explicit FieldRows(QWidget* parent, bool lineAboveFirst = true)
        : m_grid(new QGridLayout), m_lineAboveFirst(lineAboveFirst)
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(12);
        m_grid->setVerticalSpacing(0);
        // Equal stretch gives the name and value columns half the width each.
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
        m_parent = parent;
    }
    QGridLayout* layout() const { return m_grid; }

    // Each call adds a divider spanning both columns, with the label and value on the row below.
    // The value is selectable and wraps, and its object name is "value_" plus the key, for example
    // "value_price".
    QLabel* add(const QString& key, const QString& label, const QString& value)
    {
        auto* line = new QFrame(m_parent);
        line->setFrameShape(QFrame::HLine);
        line->setProperty("divider", true);
        QLabel* name = plainLabel(label, m_parent);
        name->setWordWrap(true);
        QLabel* text = plainLabel(value, m_parent);
        text->setObjectName(QStringLiteral("value_") + key);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        addRow(line, name, text);
        return text;
    }
    QLabel* addIcon(const QString& key, const QString& label, bool on)
    {
        // The icon row reuses add with empty text and then shows a picture instead.
        QLabel* icon = add(key, label, QString());
        icon->setPixmap(AppIcons::pixmap(on ? QStringLiteral("check") : QStringLiteral("close"),
            roleColor(on ? ColorRole::statusOn : ColorRole::statusOff), 20,
            icon->devicePixelRatioF()));
        // The pixmap has no text, so the accessible name carries the active or inactive state.
        icon->setAccessibleName(translate(on ? "active" : "inactive"));
        return icon;
    }

private:
    void addRow(QFrame* line, QLabel* name, QLabel* value)
    {
        const bool first = m_grid->count() == 0;
        // The first entry starts at row 0, and later ones start at rowCount(), just below the
        // previous value. Entry n therefore takes rows 2n (line) and 2n+1 (label and value): the
        // third entry uses rows 4 and 5.
        const int row = first ? 0 : m_grid->rowCount();
        // Inside a card the card's own edge is the first row's line.
        line->setVisible(m_lineAboveFirst || !first);
        m_grid->addWidget(line, row, 0, 1, 2);
        m_grid->addWidget(name, row + 1, 0);
        m_grid->addWidget(value, row + 1, 1);
        name->setContentsMargins(0, 8, 0, 8);
        value->setContentsMargins(0, 8, 0, 8);
    }

    QGridLayout* m_grid;
    QWidget* m_parent;
    bool m_lineAboveFirst;
};

QString productDetailOrDash(const std::optional<QString>& text)
{
    // Both an absent and an empty text show "-".
    return text && !text->isEmpty() ? *text : QStringLiteral("-");
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    setTextStyle(label, TextStyle::TitleMedium);
    label->setContentsMargins(0, 12, 0, 4);
    return label;
}

void addRecipeRows(
    FieldRows& rows, const std::optional<std::vector<std::shared_ptr<ProductIngredient>>>& lines)
{
    // An absent recipe adds no rows, so the heading stands alone.
    if (!lines)
        return;
    for (const auto& line : *lines) {
        if (!line)
            continue;
        // The line's own ingredient name wins, then the nested ingredient's name, then an empty
        // string. The chosen name goes through translate.
        const QString name = line->ingredientName.value_or(
            line->ingredient ? line->ingredient->name.value_or(QString()) : QString());
        rows.add(QStringLiteral("ingredient"), translate(name), recipeQuantity(line->quantity));
    }
}

} // namespace

// m_writes gets a callback that closes this screen, which is how a finished delete leaves the
// detail page.
ProductDetailScreen::ProductDetailScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<ProductStore>()),
      m_context(locator.get<CurrentContext>()), m_printers(locator.get<PrinterStore>()),
      m_language(locator.get<LanguageStore>()), m_stocks(new QPushButton(this)),
      m_recipe(actionButton("recipeButton", "flask", this)),
      m_edit(actionButton("editButton", "edit", this)),
      m_delete(actionButton("deleteButton", "delete", this)), m_scroll(new QScrollArea(this)),
      m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("productDetailScreen"));
    showBackButton();
    m_stocks->setObjectName(QStringLiteral("stocksButton"));
    m_stocks->setProperty("variant", QStringLiteral("text"));
    m_stocks->setIcon(AppIcons::icon(QStringLiteral("swap")));
    m_stocks->setCursor(Qt::PointingHandCursor);
    m_delete->setIcon(AppIcons::icon(QStringLiteral("delete"), roleColor(ColorRole::deleteAction)));
    appBar()->addAction(m_stocks);
    appBar()->addAction(m_recipe);
    appBar()->addAction(m_edit);
    appBar()->addAction(m_delete);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    body()->addWidget(m_scroll);

    watchErrors(m_store.errorStore());
    connect(&m_store, &ProductStore::productChanged, this, &ProductDetailScreen::showProduct);
    // Prices are formatted with the primary currency at build time, so a currency change needs a
    // full rebuild.
    connect(&m_context, &CurrentContext::primaryCurrencyChanged, this,
        &ProductDetailScreen::showProduct);
    // A store change only alters permissions, so it updates the action buttons without rebuilding
    // the page.
    connect(&m_context, &CurrentContext::storeChanged, this, &ProductDetailScreen::updateActions);
    connect(m_stocks, &QPushButton::clicked, this, [this] {
        // The history opens filtered to this product.
        const auto& product = m_store.product();
        locator.get<StockStore>().getStocksParams().productId
            = product ? product->id : std::nullopt;
        navigate(Routes::stockList);
    });
    connect(m_recipe, &QToolButton::clicked, this, [] { navigate(Routes::productIngredient); });
    connect(m_edit, &QToolButton::clicked, this, [this] {
        // The create/update screen reads the action type from the store, so it must be set before
        // navigating.
        m_store.setProductActionType(QStringLiteral("update"));
        navigate(Routes::productCu);
    });
    connect(m_delete, &QToolButton::clicked, this, [this] { detach(deleteProduct()); });

    // retranslate ends in showProduct, so this also draws whatever product the store already
    // holds.
    retranslate();
    // The product the list passed shows at once; the back end's copy replaces it when it comes.
    const std::optional<qint64> id = m_store.product() ? m_store.product()->id : std::nullopt;
    detach(m_store.getProduct(id));
    detach(loadPrinters());
}

QCoro::Task<void> ProductDetailScreen::loadPrinters()
{
    // The await can outlast the screen. The guard stops the write to a destroyed member.
    QPointer self(this);
    co_await m_printers.getPrinters();
    if (!self)
        co_return;
    const auto& printers = m_printers.printers();
    // The first listed printer becomes the default label printer only when it exists and is not
    // null. Otherwise m_labelPrinter keeps its previous value.
    if (printers && !printers->empty() && printers->front())
        m_labelPrinter = *printers->front();
}

void ProductDetailScreen::showProduct()
{
    // Actions are updated before the page, so the buttons match the product shown even when there
    // is none.
    updateActions();
    if (const std::shared_ptr<Product>& product = m_store.product())
        buildContent(*product);
    else
        m_scroll->setWidget(new QWidget);
}

void ProductDetailScreen::updateActions()
{
    const std::shared_ptr<Product>& product = m_store.product();
    const std::shared_ptr<StoreModel>& store = m_context.store();
    const std::shared_ptr<User>& me = m_context.user();
    // The creator check needs the product, the signed-in user and the product's userId all
    // present.
    const bool createdByMe = product && me && product->userId && product->userId == me->id;
    // The recipe action applies only to type 2 products and needs the update_product permission.
    // Edit needs only that permission.
    m_recipe->setVisible(
        product && product->type == 2 && store && store->can(QStringLiteral("update_product")));
    m_edit->setVisible(store && store->can(QStringLiteral("update_product")));
    // Delete asks the store whether deletion is allowed given whether this user created the
    // product.
    m_delete->setVisible(
        store && product && store->canAndCreatedBy(QStringLiteral("delete_product"), createdByMe));
}

void ProductDetailScreen::buildContent(const Product& product)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("productDetailContent"));
    // The outer row's stretches on both sides of the column center it horizontally.
    auto* outer = new QHBoxLayout(page);
    auto* column = new QWidget(page);
    column->setMaximumWidth(contentWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 24);
    outer->addStretch();
    outer->addWidget(column, 1);
    outer->addStretch();

    // Type 2 products show a recipe instead of barcode, cost, stock and label fields. Every other
    // type counts as ready to sell.
    const bool readyToSell = product.type != 2;
    const Currency* currency = m_context.primaryCurrency().get();
    layout->addWidget(new RecordImage(product.imageUpload, product.imageUrl,
                          QSize(productDetailPictureSide, productDetailPictureSide), column),
        0, Qt::AlignHCenter);

    // The rows are created in display order, so reordering these calls reorders the page.
    FieldRows rows(column);
    rows.add(QStringLiteral("product_name"), translate("product_name"),
        product.name.value_or(QString()));
    if (readyToSell)
        rows.add(QStringLiteral("product_barcode"), translate("product_barcode"),
            productDetailOrDash(product.barcode));
    rows.add(QStringLiteral("category"), translate("category"),
        productDetailOrDash(product.category ? product.category->name : std::nullopt));
    rows.add(QStringLiteral("product_description"), translate("product_description"),
        productDetailOrDash(product.description));
    rows.add(QStringLiteral("price"), translate("price"),
        helpers::getPriceWithCurrency(product.price, currency));
    if (readyToSell) {
        rows.add(QStringLiteral("cost"), translate("cost"),
            helpers::getAmountWithCurrency(product.cost, currency));
        rows.add(QStringLiteral("quantity"), translate("quantity"),
            helpers::formatNumber(product.quantity.value_or(0.0)));
        rows.add(QStringLiteral("notify_quantity"), translate("notify_quantity"),
            helpers::formatNumber(product.notifyQuantity.value_or(0.0)));
        rows.add(QStringLiteral("extract_from"), translate("extract_from"),
            productDetailOrDash(product.extractFrom ? product.extractFrom->name : std::nullopt));
        rows.add(QStringLiteral("items_per_box"), translate("items_per_box"),
            product.itemsPerBox ? helpers::formatNumber(*product.itemsPerBox)
                                : QStringLiteral("-"));
    }
    rows.add(QStringLiteral("date"), translate("date"), product.formattedCreatedAt());
    // Only status 1 shows the active check; any other value shows the inactive mark.
    rows.addIcon(QStringLiteral("status"), translate("status"), product.status == 1);
    layout->addLayout(rows.layout());

    if (!readyToSell) {
        layout->addWidget(heading(translate("ingredients"), column));
        FieldRows recipe(column);
        addRecipeRows(recipe, product.productIngredients);
        layout->addLayout(recipe.layout());
    } else {
        auto* print = new QPushButton(translate("print"), column);
        print->setObjectName(QStringLiteral("printProductLabel"));
        print->setProperty("variant", QStringLiteral("text"));
        print->setIcon(AppIcons::icon(QStringLiteral("printer")));
        print->setCursor(Qt::PointingHandCursor);
        // A null variant makes the dialog print the product's own label.
        connect(print, &QPushButton::clicked, this, [this] { detach(showLabelDialog(nullptr)); });
        layout->addWidget(print, 0, Qt::AlignHCenter);
    }

    // The index advances only for non-null variants, so card names run variantCard_0,
    // variantCard_1 and so on without gaps.
    int index = 0;
    for (const auto& variant :
        product.variants.value_or(std::vector<std::shared_ptr<Variant>> {})) {
        if (!variant)
            continue;
        auto* card = new QFrame(column);
        card->setProperty("card", true);
        card->setObjectName(QStringLiteral("variantCard_%1").arg(index++));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(16, 8, 16, 12);
        // Passing false hides the first divider, because the card's border already separates it.
        FieldRows fields(card, false);
        fields.add(QStringLiteral("name"), translate("name"), variant->name.value_or(QString()));
        if (readyToSell)
            fields.add(QStringLiteral("barcode"), translate("barcode"),
                variant->barcode.value_or(QString()));
        fields.add(QStringLiteral("price"), translate("price"),
            helpers::getPriceWithCurrency(variant->price, currency));
        if (readyToSell) {
            fields.add(QStringLiteral("cost"), translate("cost"),
                helpers::getAmountWithCurrency(variant->cost, currency));
            fields.add(QStringLiteral("quantity"), translate("quantity"),
                helpers::formatNumber(variant->quantity.value_or(0.0)));
            fields.add(QStringLiteral("qty_conversion"), translate("qty_conversion"),
                helpers::formatNumber(variant->qtyConversion.value_or(0.0)));
        }
        fields.addIcon(QStringLiteral("sale"), translate("sale"), variant->isSale == true);
        cardLayout->addLayout(fields.layout());
        if (!readyToSell) {
            cardLayout->addWidget(heading(translate("ingredients"), card));
            FieldRows recipe(card);
            addRecipeRows(recipe, variant->productIngredients);
            cardLayout->addLayout(recipe.layout());
        } else {
            auto* print = new QPushButton(translate("print"), card);
            print->setObjectName(QStringLiteral("printVariantLabel"));
            print->setProperty("variant", QStringLiteral("text"));
            print->setIcon(AppIcons::icon(QStringLiteral("printer")));
            print->setCursor(Qt::PointingHandCursor);
            // The button keeps its own shared pointer, so the variant stays valid for the dialog
            // even after the store replaces the product.
            std::shared_ptr<Variant> target = variant;
            connect(print, &QPushButton::clicked, this,
                [this, target] { detach(showLabelDialog(target)); });
            cardLayout->addWidget(print, 0, Qt::AlignHCenter);
        }
        layout->addSpacing(12);
        layout->addWidget(card);
    }
    layout->addStretch();
    m_scroll->setWidget(page);
}

void ProductDetailScreen::handlePressPrint(const Product& product, const Variant* variant)
{
    // Without a label printer the labels would go nowhere: say so instead of printing.
    if (!m_labelPrinter) {
        CommonWidget::toast(translate("no_label_printer"));
        return;
    }
    // The overlay shows for a moment whatever the screen does meanwhile; it lives as long as
    // the object graph, as the dispatcher does.
    LoadingIndicator& overlay = locator.get<LoadingIndicatorRelay>();
    PrintDispatcher& dispatcher = locator.get<PrintDispatcher>();
    overlay.show();
    // The timer belongs to the dispatcher, so the overlay is hidden after 200 ms even if this
    // screen is gone by then.
    QTimer::singleShot(200, &dispatcher, [&overlay] { overlay.hide(); });

    const Currency* currency = m_context.primaryCurrency().get();
    std::optional<QString> name;
    std::optional<QString> barcode;
    QString price;
    if (variant) {
        // A variant label reads "Product(Variant)", with "null" for a missing part. For example
        // "Tea" and "Large" give "Tea(Large)".
        name = product.name.value_or(QStringLiteral("null")) + u'('
            + variant->name.value_or(QStringLiteral("null")) + u')';
        price = helpers::getAmountWithCurrency(variant->price, currency);
        // A variant's barcode may stay absent, while the product's barcode becomes an empty string
        // when missing.
        barcode = variant->barcode;
    } else {
        name = product.name.value_or(QString());
        price = helpers::getAmountWithCurrency(product.price, currency);
        barcode = product.barcode.value_or(QString());
    }
    // The copy count comes from the dialog's text, which persists between dialogs in m_labelCount.
    const int copies = labelCopies(m_labelCount);
    // Each request built for the chosen printer is handed to the dispatcher in order.
    for (PrintRequest& request : labelRequests(std::move(name), price, std::move(barcode),
             m_language.locale(), copies, m_labelPrinter))
        dispatcher.submit(std::move(request));
}

QCoro::Task<void> ProductDetailScreen::showLabelDialog(std::shared_ptr<Variant> variant)
{
    const std::shared_ptr<Product> product = m_store.product();
    if (!product)
        co_return;
    QPointer self(this);
    const Currency* currency = m_context.primaryCurrency().get();
    // Name, price and barcode are built the same way as in handlePressPrint, so the preview
    // matches what gets printed.
    const QString name = variant ? product->name.value_or(QStringLiteral("null")) + u'('
            + variant->name.value_or(QStringLiteral("null")) + u')'
                                 : product->name.value_or(QString());
    const QString price
        = helpers::getAmountWithCurrency(variant ? variant->price : product->price, currency);
    const std::optional<QString> barcode
        = variant ? variant->barcode : std::optional(product->barcode.value_or(QString()));

    auto* content = new QWidget;
    content->setFixedWidth(300);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    const ProductLabel preview(name, price, barcode, m_language.locale(), previewFontSize);
    auto* view = new PrintableView(preview.blocks(), QMargins(8, 8, 8, 8), content);
    view->setObjectName(QStringLiteral("labelPreview"));
    layout->addWidget(view);

    // Only digits can be typed, so the count field never holds a sign or a decimal.
    auto* count = new TextFieldWidget(content);
    count->setObjectName(QStringLiteral("labelCount"));
    count->setLabel(translate("label_count"));
    count->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), count->lineEdit()));
    count->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    count->setText(m_labelCount);
    layout->addWidget(count);
    auto* capped = new QLabel(
        translate("label_count_capped", {{QStringLiteral("max"), QString::number(maxLabelCopies)}}),
        content);
    capped->setObjectName(QStringLiteral("labelCountCapped"));
    capped->setWordWrap(true);
    capped->setProperty("variant", QStringLiteral("danger"));
    layout->addWidget(capped);
    // The warning appears only when the text parses as a number above maxLabelCopies. For example
    // "500" shows it when the maximum is lower, while an empty field hides it.
    auto showCap = [capped](const QString& text) {
        bool number = false;
        const qlonglong copies = text.trimmed().toLongLong(&number);
        capped->setVisible(number && copies > maxLabelCopies);
    };
    showCap(m_labelCount);
    // Every edit is stored in m_labelCount, so the next dialog opens with the same count.
    connect(count, &TextFieldWidget::textChanged, capped, [this, showCap](const QString& text) {
        m_labelCount = text;
        showCap(text);
    });

    auto* printerLabel = new QLabel(translate("select_printer"), content);
    layout->addWidget(printerLabel);
    auto* printers = new QComboBox(content);
    printers->setObjectName(QStringLiteral("labelPrinter"));
    for (const auto& printer : m_printers.printers().value_or(PrinterList {})) {
        if (!printer)
            continue;
        // Each entry carries the printer's uuid, or an invalid QVariant when it has none.
        printers->addItem(printer->name.value_or(QStringLiteral("-")),
            printer->uuid ? QVariant(*printer->uuid) : QVariant());
    }
    // The current label printer is preselected by uuid. With no match or no printer, the box
    // starts with nothing selected.
    printers->setCurrentIndex(
        m_labelPrinter && m_labelPrinter->uuid ? printers->findData(*m_labelPrinter->uuid) : -1);
    layout->addWidget(printers);
    connect(printers, &QComboBox::activated, this, [this, printers](int index) {
        const QVariant uuid = printers->itemData(index);
        // Entries without a uuid cannot be matched, so choosing one keeps the previous printer.
        if (!uuid.isValid())
            return;
        for (const auto& printer : m_printers.printers().value_or(PrinterList {})) {
            if (printer && printer->uuid == uuid.toString()) {
                m_labelPrinter = *printer;
                return;
            }
        }
        // A uuid no longer in the store's list puts a default PrinterModel in place of the choice.
        m_labelPrinter = PrinterModel {};
    });

    // The dialog is a child of this screen and may be destroyed with it, so the QPointer is
    // checked after the await.
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("print_label"), translate("print"), this);
    dialog->setObjectName(QStringLiteral("labelDialog"));
    // Printing leaves the dialog open, so the same labels can be printed again.
    dialog->setConfirmHandler([this, self, product, variant]() -> QCoro::Task<bool> {
        // The handler can run after the screen is gone; the guard skips printing then.
        if (self)
            handlePressPrint(*product, variant.get());
        co_return false;
    });
    co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<void> ProductDetailScreen::deleteProduct()
{
    // The reference is copied before the await, because a successful delete closes the screen and
    // this object may no longer exist afterward.
    ProductStore& store = m_store;
    QCoro::Task<std::optional<ActionOutcome<bool>>> removing
        = m_writes.remove("product_item", [this] { return m_store.remove(); });
    const std::optional<ActionOutcome<bool>> outcome = co_await std::move(removing);
    // The list behind the closed screen starts again from its first page.
    if (outcome && outcome->ok() && outcome->value == true)
        detach(store.getProducts(1));
}

void ProductDetailScreen::retranslate()
{
    appBar()->setTitle(translate("product_detail"));
    m_stocks->setText(translate("stocks"));
    m_recipe->setToolTip(translate("recipe"));
    m_edit->setToolTip(translate("edit"));
    m_delete->setToolTip(translate("delete"));
    // Field labels are translated while the page is built, so a language change rebuilds the page.
    showProduct();
}
