/*
 * Edits a product's recipe as quantity text fields: one card for the product's own lines and one
 * card per variant. The texts live in m_quantities under keys made by productKey and variantKey.
 * setFormData fills m_quantities from the recipe, and showProduct rebuilds every field from it.
 * Each field writes its text back on every change, so a rebuild keeps what was typed. Adding or
 * removing an ingredient goes through ProductStore, and its productChanged signal rebuilds the
 * page. save() checks every field, has setControllersToObject write the numbers into the product
 * and its variants, sends the recipe through the store, and closes the screen on success.
 */
#include "presentation/product/product_ingredient_screen.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/record_image.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/ingredient/store/ingredient_store.h"
#include "presentation/product/product_scan.h"
#include "presentation/product/store/product_store.h"
#include "utils/helpers.h"

namespace {

using Lines = std::vector<std::shared_ptr<ProductIngredient>>;

// Widest the centred column of cards may grow, in pixels; the stretches on both sides share the
// rest.
constexpr int recipeFormWidth = 500;
constexpr int recipePictureSide = 150;

// Turns an optional id into key text, so a missing id still gives a key, for example "null" in
// "null-null-3".
QString idText(std::optional<qint64> id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

// The lines of the product itself; a line that names a variant belongs to that variant.
Lines productLines(const Product& product)
{
    Lines lines;
    // Null lines are dropped, so later code can dereference every entry without checking.
    for (const auto& line : product.productIngredients.value_or(Lines {}))
        if (line && !line->variantId)
            lines.push_back(line);
    return lines;
}

// A variant's lines: one per line of the product, then the variant's own lines for ingredients
// the product itself does not use (a recipe kept only on the variants).
Lines variantLines(const Variant& variant, const Lines& productLines)
{
    // The copy starts with the product's lines in their order. setControllersToObject relies on
    // that: the variant-only lines begin at index productLines.size().
    Lines lines = productLines;
    for (const auto& own : variant.productIngredients.value_or(Lines {})) {
        if (!own)
            continue;
        // Lines are matched by ingredient id alone, so a variant line for an ingredient the
        // product uses is left out here; its quantity is read through the variant key instead.
        const bool shared = std::any_of(productLines.begin(), productLines.end(),
            [&](const auto& line) { return line->ingredientId == own->ingredientId; });
        if (!shared)
            lines.push_back(own);
    }
    return lines;
}

QString lineName(const ProductIngredient& line)
{
    // The name stored on the line wins when it is not empty; otherwise the linked ingredient's
    // name is used, and if neither exists the field gets an empty label.
    if (line.ingredientName && !line.ingredientName->isEmpty())
        return *line.ingredientName;
    return line.ingredient ? line.ingredient->name.value_or(QString()) : QString();
}

QFrame* recipeCard(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // The "card" property is there for the style sheet; the object name lets each card be found by
    // name.
    frame->setProperty("card", true);
    frame->setObjectName(name);
    return frame;
}

} // namespace

ProductIngredientScreen::ProductIngredientScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<ProductStore>()),
      m_ingredients(locator.get<IngredientStore>()), m_context(locator.get<CurrentContext>()),
      m_categories(locator.get<CategoryStore>()), m_save(new QPushButton(this)),
      m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("productIngredientScreen"));
    showBackButton();
    m_save->setObjectName(QStringLiteral("saveRecipe"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    AppIcons::setButtonIcon(m_save, QStringLiteral("save"));
    m_save->setCursor(Qt::PointingHandCursor);
    appBar()->addAction(m_save);
    // Users without the update right never see the save button; save() checks the same right
    // again.
    m_save->setVisible(mayUpdate());
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    body()->addWidget(m_scroll);

    watchErrors(m_store.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(&m_store, &ProductStore::productChanged, this, &ProductIngredientScreen::showProduct);
    connect(&m_store, &ProductStore::productActionTypeChanged, this,
        &ProductIngredientScreen::retranslate);

    // Without a product there is nothing to fill, and the page shows an empty product card with
    // only the add button.
    if (const std::shared_ptr<Product>& product = m_store.product()) {
        setFormData(*product);
        m_ingredients.getIngredients();
    }
    // Categories are fetched only when none are loaded yet; a response whose list is empty also
    // counts as none.
    const auto& categories = m_categories.categoriesResponse();
    if (!categories || !categories->data || categories->data->empty())
        detach(m_categories.getCategories());
    retranslate();
}

QString ProductIngredientScreen::productKey(
    const Product& product, std::optional<qint64> ingredientId)
{
    // For example, product 7 and ingredient 3 give "7-null-3"; a product without an id gives
    // "null-null-3".
    return idText(product.id) + QStringLiteral("-null-") + idText(ingredientId);
}

QString ProductIngredientScreen::variantKey(
    const Variant& variant, std::optional<qint64> ingredientId)
{
    // For example, variant 4 and ingredient 3 give "null-4-3". A new variant with uuid u and no id
    // gives "null-u-3", so variants that are not saved yet still get separate fields.
    const QString variantPart
        = variant.id ? QString::number(*variant.id) : variant.uuid.value_or(QStringLiteral("null"));
    return QStringLiteral("null-") + variantPart + u'-' + idText(ingredientId);
}

void ProductIngredientScreen::setFormData(const Product& product)
{
    QHash<QString, QString> quantities;
    const Lines lines = productLines(product);
    for (const auto& line : lines)
        quantities.insert(
            productKey(product, line->ingredientId), helpers::plainDouble(line->quantity));
    for (const auto& variant :
        product.variants.value_or(std::vector<std::shared_ptr<Variant>> {})) {
        if (!variant)
            continue;
        // A variant starts from the product's quantity; its own lines, whatever product id the
        // back end gives them, hold its own quantity of their ingredient.
        for (const auto& line : lines)
            quantities.insert(
                variantKey(*variant, line->ingredientId), helpers::plainDouble(line->quantity));
        for (const auto& own : variant->productIngredients.value_or(Lines {}))
            if (own)
                quantities.insert(
                    variantKey(*variant, own->ingredientId), helpers::plainDouble(own->quantity));
    }
    // The whole map is replaced, so texts typed for keys that no longer exist are dropped here.
    // showSelectIngredientDialog puts back the ones that still apply.
    m_quantities = std::move(quantities);
    showProduct();
}

double ProductIngredientScreen::quantityAt(const QString& key) const
{
    // An empty field counts 0; save() has refused a text that is no number.
    return FormParts::readNumber(m_quantities.value(key)).value_or(0.0);
}

void ProductIngredientScreen::setControllersToObject()
{
    const std::shared_ptr<Product>& product = m_store.product();
    if (!product)
        return;
    const Lines lines = productLines(*product);
    for (const auto& variant :
        product->variants.value_or(std::vector<std::shared_ptr<Variant>> {})) {
        if (!variant)
            continue;
        Lines own;
        for (const auto& line : lines) {
            // The JSON round trip gives each variant its own ProductIngredient, so setting
            // variantId and quantity does not change the product's line or another variant's copy.
            auto copy
                = std::make_shared<ProductIngredient>(ProductIngredient::fromJson(line->toJson()));
            copy->variantId = variant->id;
            copy->quantity = quantityAt(variantKey(*variant, line->ingredientId));
            own.push_back(std::move(copy));
        }
        // Lines of the variant alone stay, with the quantity shown for them.
        const Lines all = variantLines(*variant, lines);
        // The variant-only lines are the existing objects, not copies; their quantity is changed
        // in place and they are carried over into the new list.
        for (auto it = all.begin() + std::ptrdiff_t(lines.size()); it != all.end(); ++it) {
            (*it)->quantity = quantityAt(variantKey(*variant, (*it)->ingredientId));
            own.push_back(*it);
        }
        // The variant's previous lines are replaced as a whole, so a variant line for an
        // ingredient the product no longer uses is kept only if it was among the variant-only
        // lines.
        variant->productIngredients = std::move(own);
    }
    // The product's lines are updated in place last; the variant copies above already took their
    // structure from them.
    for (const auto& line : lines)
        line->quantity = quantityAt(productKey(*product, line->ingredientId));
}

TextFieldWidget* ProductIngredientScreen::newField(const QString& key, const QString& label)
{
    TextFieldWidget::Options options;
    auto* field = new TextFieldWidget(options);
    field->setObjectName(QStringLiteral("qty_") + key);
    field->setLabel(label);
    // Quantity texts are capped at 25 characters; numberField then gives the field its numeric
    // input rules.
    field->setMaxLength(25);
    FormParts::numberField(field);
    field->setText(m_quantities.value(key));
    // The key is captured by value, so each field keeps writing to its own entry after the layout
    // it came from is gone.
    connect(field, &TextFieldWidget::textChanged, this,
        [this, key](const QString& text) { m_quantities.insert(key, text); });
    return field;
}

void ProductIngredientScreen::showProduct()
{
    // A new page is built on every call. QScrollArea::setWidget destroys the previous page, so no
    // earlier widget survives a rebuild.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("recipeContent"));
    auto* outer = new QHBoxLayout(page);
    auto* columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(recipeFormWidth);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 10, 0, 20);
    outer->addStretch();
    outer->addWidget(columnWidget, 1);
    outer->addStretch();

    const std::shared_ptr<Product>& product = m_store.product();
    QFrame* productCard = recipeCard(QStringLiteral("recipeProductCard"), columnWidget);
    auto* productLayout = new QVBoxLayout(productCard);
    productLayout->setContentsMargins(16, 16, 16, 16);
    column->addWidget(productCard);
    if (product) {
        productLayout->addWidget(new RecordImage(product->imageUpload, product->imageUrl,
                                     QSize(recipePictureSide, recipePictureSide), productCard),
            0, Qt::AlignHCenter);
        QLabel* name
            = plainLabel(product->name.value_or(QString()), TextStyle::TitleMedium, productCard);
        productLayout->addWidget(name, 0, Qt::AlignHCenter);
    }
    const Lines lines = product ? productLines(*product) : Lines {};
    for (const auto& line : lines) {
        const QString key = productKey(*product, line->ingredientId);
        // A line with no entry in m_quantities gets no field. This happens until setFormData runs
        // again, for example right after the store adds a line.
        if (!m_quantities.contains(key))
            continue;
        auto* row = new QHBoxLayout;
        TextFieldWidget* field = newField(key, lineName(*line));
        field->setParent(productCard);
        auto* remove = new QToolButton(productCard);
        remove->setObjectName(QStringLiteral("remove_") + idText(line->ingredientId));
        remove->setIcon(
            AppIcons::icon(QStringLiteral("delete"), roleColor(ColorRole::deleteAction)));
        remove->setAutoRaise(true);
        remove->setToolTip(translate("delete"));
        remove->setCursor(Qt::PointingHandCursor);
        // The id is copied out so the slot does not hold on to the line itself.
        const std::optional<qint64> ingredientId = line->ingredientId;
        // Queued: the removal rebuilds this card, button included.
        connect(
            remove, &QToolButton::clicked, this,
            [this, ingredientId] { m_store.removeIngredient(ingredientId); }, Qt::QueuedConnection);
        row->addWidget(field, 1);
        row->addWidget(remove, 0, Qt::AlignBottom);
        productLayout->addLayout(row);
    }
    auto* add = new QPushButton(translate("add_ingredient"), productCard);
    add->setObjectName(QStringLiteral("addIngredient"));
    add->setProperty("variant", QStringLiteral("text"));
    add->setIcon(AppIcons::icon(QStringLiteral("add")));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, [this] { detach(showSelectIngredientDialog()); });
    productLayout->addWidget(add, 0, Qt::AlignLeft);

    // Counts only non-null variants, so the cards are named recipeVariant_0, recipeVariant_1 and
    // so on without gaps.
    int index = 0;
    const auto variants = product
        ? product->variants.value_or(std::vector<std::shared_ptr<Variant>> {})
        : std::vector<std::shared_ptr<Variant>> {};
    for (const auto& variant : variants) {
        if (!variant)
            continue;
        QFrame* variantCard
            = recipeCard(QStringLiteral("recipeVariant_%1").arg(index++), columnWidget);
        auto* layout = new QVBoxLayout(variantCard);
        layout->setContentsMargins(16, 12, 16, 12);
        QLabel* name
            = plainLabel(variant->name.value_or(QString()), TextStyle::TitleMedium, variantCard);
        layout->addWidget(name);
        // Each variant card shows one field per product line, then one per variant-only line,
        // matching the order setControllersToObject writes back.
        for (const auto& line : variantLines(*variant, lines)) {
            const QString key = variantKey(*variant, line->ingredientId);
            if (!m_quantities.contains(key))
                continue;
            TextFieldWidget* field = newField(key, lineName(*line));
            field->setParent(variantCard);
            layout->addWidget(field);
        }
        column->addSpacing(12);
        column->addWidget(variantCard);
    }
    column->addStretch();
    m_scroll->setWidget(page);
}

QCoro::Task<void> ProductIngredientScreen::showSelectIngredientDialog()
{
    const std::shared_ptr<Product> product = m_store.product();
    if (!product)
        co_return;
    QPointer self(this);
    // Ingredients already in the recipe are not offered. An ingredient without an id is compared
    // as 0.
    const std::vector<qint64> taken = product->getIngredientIds();
    std::vector<std::shared_ptr<Ingredient>> offered;
    const auto& response = m_ingredients.ingredientsResponse();
    for (const auto& ingredient : response && response->data
            ? *response->data
            : std::vector<std::shared_ptr<Ingredient>> {}) {
        if (ingredient
            && std::find(taken.begin(), taken.end(), ingredient->id.value_or(0)) == taken.end())
            offered.push_back(ingredient);
    }

    auto* content = new QWidget;
    content->setFixedWidth(400);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget(content);
    list->setObjectName(QStringLiteral("ingredientChoices"));
    list->setMinimumHeight(300);
    list->setSpacing(6);
    for (const auto& ingredient : offered)
        list->addItem(ingredient->name.value_or(QString()));
    auto* body = new RecordListBody(list, content, RecordListBody::Frame::none);
    body->emptyText()->setObjectName(QStringLiteral("noIngredientLeft"));
    body->showEmpty(offered.empty());
    layout->addWidget(body);

    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("select_ingredient"), std::nullopt, this);
    dialog->setObjectName(QStringLiteral("selectIngredientDialog"));
    // With the confirm button hidden, a choice is made only by clicking or activating a row, and
    // closing without one leaves the shared index at -1.
    dialog->confirmButton()->hide();
    // The index sits on the heap because the lambda is copied into two connections and is read
    // again after the await.
    auto chosen = std::make_shared<int>(-1);
    const auto choose = [dialog, chosen](const QModelIndex& index) {
        *chosen = index.row();
        if (dialog)
            dialog->accept();
    };
    connect(list, &QListWidget::clicked, dialog, choose);
    connect(list, &QListWidget::activated, dialog, choose);
    co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
    // The screen may have been destroyed while the dialog was open; the row is also checked
    // against the offered list before it is used.
    if (!self || *chosen < 0 || size_t(*chosen) >= offered.size())
        co_return;
    m_store.addIngredient(*offered[size_t(*chosen)]);
    // The fields are built again from the recipe; what was typed meanwhile is kept.
    const QHash<QString, QString> typed = m_quantities;
    if (const std::shared_ptr<Product>& current = m_store.product())
        setFormData(*current);
    // Only keys that still exist after the rebuild get their typed text back, so a new ingredient
    // keeps its starting quantity and nothing is added for lines that are gone.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        if (m_quantities.contains(it.key()))
            m_quantities.insert(it.key(), it.value());
    // setFormData already drew the page, but before the typed texts were restored; this second
    // pass shows them.
    showProduct();
}

// Recipes are part of the product: saving one needs the right to change products.
bool ProductIngredientScreen::mayUpdate() const
{
    return m_context.can(QStringLiteral("update_product"));
}

QCoro::Task<void> ProductIngredientScreen::save()
{
    if (m_saving || !mayUpdate())
        co_return;
    bool fit = true;
    for (TextFieldWidget* field : findChildren<TextFieldWidget*>())
        if (field->objectName().startsWith(QStringLiteral("qty_")))
            fit = FormParts::numbersFit({field}) && fit;
    if (!fit)
        co_return;
    // A product is created through productScan when the store holds none, so
    // setControllersToObject and the update have something to work on.
    if (!m_store.product())
        m_store.setProduct(productScan::newProduct(m_context, std::nullopt));
    setControllersToObject();
    QPointer self(this);
    // The flag and the disabled button block a second save while the request runs; both are reset
    // only if the screen still exists.
    m_saving = true;
    m_save->setEnabled(false);
    QCoro::Task<ActionOutcome<Product>> run = m_store.updateProductIngredient();
    ActionOutcome<Product> outcome = co_await std::move(run);
    if (!self)
        co_return;
    m_saving = false;
    m_save->setEnabled(true);
    if (outcome.ok())
        closeScreen();
}

void ProductIngredientScreen::retranslate()
{
    // Only the "update" action gives the edit title; any other action type is shown as creating.
    const bool update = m_store.productActionType() == QStringLiteral("update");
    appBar()->setTitle(translate(update ? "edit_product" : "create_product"));
    m_save->setText(translate("save"));
    // The fields and buttons carry translated labels, so the page is rebuilt with the new texts.
    showProduct();
}
