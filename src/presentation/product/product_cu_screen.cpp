/*
 * A form that creates or edits the product held by ProductStore, together with its variants. The
 * constructor builds the widgets and loads the store's product if there is one. Edits stay in the
 * widgets until save() validates them, copies them into the store's product (creating one if none
 * exists) and calls insert or update through m_writes. Variant cards sit in m_variants, which
 * mirrors product->variants index by index. Before the variant list changes,
 * setControllersToObject copies their edits back so that rebuilding the cards loses nothing. Which
 * fields show depends on the store kind, the product type (1 ready to sell, 2 ingredient based)
 * and whether the action is an update.
 */
#include "presentation/product/product_cu_screen.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/files/local_pictures.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/record_image.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "platform/widgets/image_picker.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/product/store/product_store.h"
#include "presentation/widgets/pick_picture.h"
#include "utils/helpers.h"
#include "utils/widgets/barcode_keyboard_listener.h"
#include "utils/widgets/common_widget.h"

namespace {

// Caps the form column's width. The equal stretches on either side centre the column when the page
// is wider.
constexpr int productFormWidth = 500;
constexpr int productFormPictureSide = 150;

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("card", true);
    return frame;
}

// The object name is the button's key, and the "variant" dynamic property carries its style name
// as a string. Texts are set later in retranslate or rebuildVariantCards.
QPushButton* textButton(const char* name, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", QString::fromLatin1(variant));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// m_writes is given closeScreen as its callback. The order is: build the widgets, connect the
// store and context signals, then fill from the store's product. Filling needs every widget to
// exist, because setFormData touches all of them.
ProductCUScreen::ProductCUScreen(QWidget* parent)
    : Screen(parent), m_productStore(locator.get<ProductStore>()),
      m_context(locator.get<CurrentContext>()), m_categoryStore(locator.get<CategoryStore>()),
      m_picker(locator.get<ImagePicker>()), m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("productCUScreen"));
    showBackButton();
    m_saveButton = textButton("save", "primary", this);
    AppIcons::setButtonIcon(m_saveButton, QStringLiteral("check"));
    appBar()->addAction(m_saveButton);
    // The save button is disabled while a write through m_writes is running, so a second click
    // cannot start a second insert.
    m_writes.disableWhileBusy(m_saveButton);

    m_scroll = new QScrollArea(this);
    QScrollArea* scroll = m_scroll;
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    FormParts::focusFirstFieldWhenShown(scroll);
    auto* page = new QWidget(scroll);
    auto* outer = new QHBoxLayout(page);
    auto* columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(productFormWidth);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 10, 0, 20);
    outer->addStretch();
    // Stretch 1 lets the column take the free space up to productFormWidth. Anything beyond that
    // goes to the two outer stretches.
    outer->addWidget(columnWidget, 1);
    outer->addStretch();
    buildProductCard(column);
    m_variantColumn = new QVBoxLayout;
    m_variantColumn->setSpacing(12);
    column->addLayout(m_variantColumn);
    m_addVariant = textButton("add_variant", "text", columnWidget);
    column->addWidget(m_addVariant, 0, Qt::AlignLeft);
    column->addStretch();
    scroll->setWidget(page);
    body()->addWidget(scroll);

    watchErrors(m_productStore.errorStore());
    connect(m_saveButton, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_addVariant, &QPushButton::clicked, this, &ProductCUScreen::addVariant);
    // The title and other texts depend on whether the action is "update", so they are redone
    // whenever the action type changes.
    connect(&m_productStore, &ProductStore::productActionTypeChanged, this,
        &ProductCUScreen::retranslate);
    connect(&m_categoryStore, &CategoryStore::categoriesResponseChanged, this,
        &ProductCUScreen::fillCategories);
    connect(&m_context, &CurrentContext::storeChanged, this, &ProductCUScreen::updateVisibility);

    // setFormData calls showPicture itself. The else branch is needed so that a new product still
    // gets the placeholder picture.
    if (m_productStore.product())
        setFormData(*m_productStore.product());
    else
        showPicture();
    const auto& categories = m_categoryStore.categoriesResponse();
    // Categories are fetched only when none are loaded. When the response arrives,
    // categoriesResponseChanged refills the combo through fillCategories.
    if (!categories || !categories->data || categories->data->empty())
        detach(m_categoryStore.getCategories());
    fillCategories();
    // retranslate also runs fillCategories and rebuildVariantCards, which ends in
    // updateVisibility. The first visibility pass therefore happens with every text already set.
    retranslate();
}

ProductCUScreen::~ProductCUScreen() = default;

// The currency symbol goes before or after the number according to the primary currency's
// position. If the position is "after" the symbol becomes a suffix. Any other position, or no
// primary currency, gives a bare number field. The field is parented to the screen and moves into
// whichever layout takes it.
TextFieldWidget* ProductCUScreen::numberField(const char* name, bool currency)
{
    TextFieldWidget::Options options;
    const Currency* primary = m_context.primaryCurrency().get();
    if (currency && primary) {
        const QString symbol = primary->symbol.value_or(QString());
        if (primary->position == QStringLiteral("before"))
            options.prefix = symbol;
        else if (primary->position == QStringLiteral("after"))
            options.suffix = symbol;
    }
    auto* field = new TextFieldWidget(options, this);
    field->setObjectName(QString::fromLatin1(name));
    FormParts::numberField(field);
    return field;
}

void ProductCUScreen::buildProductCard(QVBoxLayout* column)
{
    QFrame* productCard = card(this);
    auto* layout = new QVBoxLayout(productCard);
    layout->setContentsMargins(16, 16, 16, 16);

    m_typeRow = new QWidget(productCard);
    auto* typeLayout = new QHBoxLayout(m_typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    m_typeLabel = new QLabel(m_typeRow);
    m_readyToSell = new QRadioButton(m_typeRow);
    m_readyToSell->setObjectName(QStringLiteral("ready_to_sell"));
    m_ingredientBased = new QRadioButton(m_typeRow);
    m_ingredientBased->setObjectName(QStringLiteral("ingredient_based"));
    m_typeGroup = new QButtonGroup(this);
    // Ids 1 and 2 equal the m_productType values read by updateVisibility, validate and
    // writeProduct.
    m_typeGroup->addButton(m_readyToSell, 1);
    m_typeGroup->addButton(m_ingredientBased, 2);
    m_readyToSell->setChecked(true);
    typeLayout->addWidget(m_typeLabel);
    typeLayout->addWidget(m_readyToSell);
    typeLayout->addWidget(m_ingredientBased);
    typeLayout->addStretch();
    // idClicked fires only for user clicks. That is why setFormData both sets m_productType and
    // checks the radio button itself.
    connect(m_typeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_productType = id;
        updateVisibility();
    });
    layout->addWidget(m_typeRow);

    m_pictureFrame = new QWidget(productCard);
    m_pictureFrame->setFixedSize(productFormPictureSide, productFormPictureSide);
    auto* pictureLayout = new QVBoxLayout(m_pictureFrame);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(m_pictureFrame);
    m_picture->setObjectName(QStringLiteral("productPicture"));
    m_picture->setFixedSize(productFormPictureSide, productFormPictureSide);
    m_picture->setAlignment(Qt::AlignCenter);
    pictureLayout->addWidget(m_picture);
    layout->addWidget(m_pictureFrame, 0, Qt::AlignHCenter);
    auto* pictureButtons = new QHBoxLayout;
    m_pickImage = textButton("pick_an_image", "text", productCard);
    m_pickImage->setIcon(AppIcons::icon(QStringLiteral("photo")));
    m_deleteImage = textButton("delete_image", "danger", productCard);
    pictureButtons->addStretch();
    pictureButtons->addWidget(m_pickImage);
    pictureButtons->addWidget(m_deleteImage);
    pictureButtons->addStretch();
    layout->addLayout(pictureButtons);
    connect(m_pickImage, &QPushButton::clicked, this, [this] { detach(pickImage()); });
    // Clears the newly picked path and the stored product's image field. showPicture then falls
    // back to the RecordImage built from the product's imageUrl, or to the placeholder.
    connect(m_deleteImage, &QPushButton::clicked, this, [this] {
        m_pickedImage.reset();
        if (m_productStore.product())
            m_productStore.product()->image.reset();
        showPicture();
    });

    m_name = new TextFieldWidget(this);
    m_name->setObjectName(QStringLiteral("product_name"));
    layout->addWidget(m_name);

    auto* barcodeRow = new QHBoxLayout;
    m_barcode = new TextFieldWidget(this);
    m_barcode->setObjectName(QStringLiteral("product_barcode"));
    m_scanBarcode = textButton("scan_barcode", "text", productCard);
    m_scanBarcode->setIcon(AppIcons::icon(QStringLiteral("qr_code")));
    barcodeRow->addWidget(m_barcode, 1);
    barcodeRow->addWidget(m_scanBarcode, 0, Qt::AlignBottom);
    layout->addLayout(barcodeRow);
    connect(m_scanBarcode, &QPushButton::clicked, this, [this] { detach(scanInto(m_barcode)); });

    m_categoryLabel = new QLabel(productCard);
    // Captioned like the text fields' labels, in both themes.
    m_categoryLabel->setForegroundRole(QPalette::PlaceholderText);
    m_category = new QComboBox(productCard);
    m_category->setObjectName(QStringLiteral("category"));
    FormParts::keepWheelForPage(m_category);
    layout->addWidget(m_categoryLabel);
    layout->addWidget(m_category);
    // Row 0, "no category", carries no data, so choosing it yields an invalid QVariant and clears
    // m_categoryId. activated is a user signal, so refilling the combo never changes the id.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_category->itemData(index);
        m_categoryId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });

    m_descriptionLabel = new QLabel(productCard);
    m_descriptionLabel->setForegroundRole(QPalette::PlaceholderText);
    m_description = new QPlainTextEdit(productCard);
    m_description->setObjectName(QStringLiteral("product_description"));
    m_description->setFixedHeight(90);
    // As a one-line field: the limit holds typing, a longer stored description is kept whole
    // and may only shrink.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_description->toPlainText();
        // setPlainText emits textChanged again. The shortened text then fits and takes the else
        // branch.
        if (text.size() > m_descriptionLimit)
            m_description->setPlainText(text.left(m_descriptionLimit));
        else
            m_descriptionLimit = std::max(descriptionLimit, int(text.size()));
    });
    layout->addWidget(m_descriptionLabel);
    layout->addWidget(m_description);

    m_price = numberField("price", true);
    m_cost = numberField("cost", true);
    m_inStock = numberField("in_stock", false);
    m_notifyQuantity = numberField("notify_quantity", false);
    layout->addWidget(m_price);
    layout->addWidget(m_cost);
    layout->addWidget(m_inStock);
    layout->addWidget(m_notifyQuantity);

    // The row shows the product this one is taken from. The clear button only resets the choice;
    // updateVisibility then hides items per box.
    m_extractRow = new QWidget(productCard);
    auto* extractLayout = new QHBoxLayout(m_extractRow);
    extractLayout->setContentsMargins(0, 0, 0, 0);
    m_extractFromButton = textButton("extract_from", "text", m_extractRow);
    m_extractFromButton->setIcon(
        AppIcons::icon(QStringLiteral("category"), roleColor(ColorRole::muted)));
    m_clearExtractFrom = textButton("clear_extract_from", "text", m_extractRow);
    m_clearExtractFrom->setIcon(
        AppIcons::icon(QStringLiteral("close"), roleColor(ColorRole::muted)));
    extractLayout->addWidget(m_extractFromButton, 1, Qt::AlignLeft);
    extractLayout->addWidget(m_clearExtractFrom);
    layout->addWidget(m_extractRow);
    connect(
        m_extractFromButton, &QPushButton::clicked, this, [this] { detach(chooseExtractFrom()); });
    connect(m_clearExtractFrom, &QPushButton::clicked, this, [this] {
        m_extractFrom.reset();
        showExtractFrom();
        updateVisibility();
    });

    m_itemsPerBox = numberField("items_per_box", false);
    layout->addWidget(m_itemsPerBox);

    m_active = new QCheckBox(productCard);
    m_active->setObjectName(QStringLiteral("active"));
    m_active->setChecked(true);
    layout->addWidget(m_active);

    // Starts the name field with no error. validate() sets the error later.
    m_name->setErrorText({});
    column->addWidget(productCard);
}

// False when no store is set.
bool ProductCUScreen::isIngredientStore() const
{
    return m_context.store() && m_context.store()->shouldHaveIngredient();
}

// m_descriptionLimit is raised before setPlainText. Otherwise the textChanged handler would cut a
// stored description that is longer than descriptionLimit.
void ProductCUScreen::setFormData(const Product& product)
{
    m_name->setText(product.name.value_or(QString()));
    const QString description = product.description.value_or(QString());
    m_descriptionLimit = std::max(descriptionLimit, int(description.size()));
    m_description->setPlainText(description);
    m_barcode->setText(product.barcode.value_or(QString()));
    FormParts::showNumber(m_price, product.price);
    FormParts::showNumber(m_cost, product.cost);
    FormParts::showNumber(m_inStock, product.quantity);
    FormParts::showNumber(m_notifyQuantity, product.notifyQuantity);
    FormParts::showNumber(m_itemsPerBox, product.itemsPerBox);
    m_categoryId = product.categoryId;
    m_extractFrom = product.extractFrom;
    // A product with no type counts as ready to sell, and only status 1 counts as active.
    m_productType = product.type.value_or(1);
    m_active->setChecked(product.status == 1);
    // A product without a pending upload leaves m_pickedImage as it was.
    if (product.imageUpload)
        m_pickedImage = product.imageUpload;
    // The variant cards are built before updateVisibility runs below, so their fields get the same
    // visibility rules.
    initializeVariantsControllers(product);
    (m_productType == 2 ? m_ingredientBased : m_readyToSell)->setChecked(true);
    showPicture();
    showExtractFrom();
    fillCategories();
    updateVisibility();
}

// Rebuilds every variant card from product.variants. A product without a variants list leaves the
// existing cards untouched. Each card's index equals its position in both m_variants and
// product.variants. removeVariant and setControllersToObject rely on that. A null variant entry
// still gets a card with empty fields.
void ProductCUScreen::initializeVariantsControllers(const Product& product)
{
    if (!product.variants)
        return;
    for (VariantFields& fields : m_variants)
        fields.card->deleteLater();
    m_variants.clear();
    for (const auto& variant : *product.variants) {
        VariantFields fields;
        const int index = int(m_variants.size());
        fields.card = card(this);
        fields.card->setObjectName(QStringLiteral("variant_%1").arg(index));
        auto* layout = new QVBoxLayout(fields.card);
        layout->setContentsMargins(16, 16, 16, 16);
        fields.name = new TextFieldWidget(fields.card);
        fields.name->setObjectName(QStringLiteral("variant_name"));
        fields.barcode = new TextFieldWidget(fields.card);
        fields.barcode->setObjectName(QStringLiteral("variant_barcode"));
        fields.scan = textButton("variant_scan", "text", fields.card);
        fields.scan->setIcon(AppIcons::icon(QStringLiteral("qr_code")));
        // numberField parents the fields to the screen. layout->addWidget below moves them into
        // the card.
        fields.price = numberField("variant_price", true);
        fields.cost = numberField("variant_cost", true);
        fields.inStock = numberField("variant_in_stock", false);
        fields.qtyConversion = numberField("variant_qty_conversion", false);
        fields.active = new QCheckBox(fields.card);
        fields.active->setObjectName(QStringLiteral("variant_active"));
        fields.remove = textButton("delete_variant", "danger", fields.card);

        fields.name->setText(variant ? variant->name.value_or(QString()) : QString());
        fields.barcode->setText(variant ? variant->barcode.value_or(QString()) : QString());
        // Every decimal kept, so an untouched variant saves the numbers it holds.
        FormParts::showNumber(fields.price, variant ? variant->price : std::nullopt);
        FormParts::showNumber(fields.cost, variant ? variant->cost : std::nullopt);
        FormParts::showNumber(
            fields.qtyConversion, variant ? variant->qtyConversion : std::nullopt);
        FormParts::showNumber(fields.inStock, variant ? variant->quantity : std::nullopt);
        // Only an explicit isSale of true checks the box. An absent value shows as inactive.
        fields.active->setChecked(variant && variant->isSale == true);

        layout->addWidget(fields.name);
        auto* barcodeRow = new QHBoxLayout;
        barcodeRow->addWidget(fields.barcode, 1);
        barcodeRow->addWidget(fields.scan, 0, Qt::AlignBottom);
        layout->addLayout(barcodeRow);
        layout->addWidget(fields.price);
        layout->addWidget(fields.cost);
        layout->addWidget(fields.inStock);
        layout->addWidget(fields.qtyConversion);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(fields.active);
        bottom->addStretch();
        bottom->addWidget(fields.remove);
        layout->addLayout(bottom);
        m_variantColumn->addWidget(fields.card);

        TextFieldWidget* barcodeField = fields.barcode;
        connect(fields.scan, &QPushButton::clicked, this,
            [this, barcodeField] { detach(scanInto(barcodeField)); });
        connect(fields.remove, &QPushButton::clicked, this,
            [this, index] { removeVariant(size_t(index)); });
        // The active box writes isSale straight into the shared Variant, unlike the other fields,
        // which are copied back in setControllersToObject. The captured shared_ptr keeps that
        // variant alive as long as the connection.
        std::shared_ptr<Variant> target = variant;
        connect(fields.active, &QCheckBox::toggled, this, [target](bool on) {
            if (target)
                target->isSale = on;
        });
        m_variants.push_back(fields);
    }
    rebuildVariantCards();
}

// Sets only the translated texts of the variant cards, then reruns updateVisibility so that new
// cards follow the current rules.
void ProductCUScreen::rebuildVariantCards()
{
    for (VariantFields& fields : m_variants) {
        fields.name->setLabel(translate("variant_name"));
        fields.barcode->setLabel(translate("barcode"));
        fields.price->setLabel(translate("price"));
        fields.cost->setLabel(translate("cost"));
        fields.inStock->setLabel(translate("in_stock"));
        fields.qtyConversion->setLabel(translate("qty_conversion"));
        fields.active->setText(translate("active"));
        fields.remove->setText(translate("delete_variant"));
        fields.scan->setToolTip(translate("scan_barcode"));
    }
    updateVisibility();
}

// Copies each variant card's fields into the store product's variant at the same index. It stops
// at the shorter of the two lists and skips null entries. Active is not copied because its
// checkbox already writes isSale. Any change to the variant list must call this first, or the
// rebuilt cards would show the old values.
void ProductCUScreen::setControllersToObject()
{
    const auto& product = m_productStore.product();
    if (!product || !product->variants)
        return;
    auto& variants = *product->variants;
    for (size_t i = 0; i < variants.size() && i < m_variants.size(); ++i) {
        if (!variants[i])
            continue;
        Variant& variant = *variants[i];
        const VariantFields& fields = m_variants[i];
        variant.name = fields.name->text();
        variant.barcode = fields.barcode->text();
        variant.price = FormParts::numberIn(fields.price);
        variant.cost = FormParts::numberIn(fields.cost);
        variant.qtyConversion = FormParts::numberIn(fields.qtyConversion);
        variant.quantity = FormParts::numberIn(fields.inStock);
    }
}

// The type choice and the "code" label apply only to ingredient stores, which also hide the scan
// button. Cost, notify quantity and the extract row need the ready-to-sell type. Stock is also
// hidden on update. Items per box additionally needs an extract-from product and a mart store.
void ProductCUScreen::updateVisibility()
{
    const bool ingredients = isIngredientStore();
    const bool readyToSell = m_productType == 1;
    const bool creating = m_productStore.productActionType() != QStringLiteral("update");
    const bool mart = m_context.store() && m_context.store()->isMart();
    m_typeRow->setVisible(ingredients);
    m_scanBarcode->setVisible(!ingredients);
    m_cost->setVisible(readyToSell);
    m_inStock->setVisible(readyToSell && creating);
    m_notifyQuantity->setVisible(readyToSell);
    m_extractRow->setVisible(readyToSell);
    m_itemsPerBox->setVisible(readyToSell && m_extractFrom && mart);
    m_deleteImage->setVisible(m_pickedImage.has_value());
    // A count of 1 means only the "no category" row exists, so the combo and its caption are
    // hidden.
    const bool hasCategories = m_category->count() > 1;
    m_category->setVisible(hasCategories);
    m_categoryLabel->setVisible(hasCategories);
    for (VariantFields& fields : m_variants) {
        fields.barcode->setVisible(readyToSell);
        fields.scan->setVisible(readyToSell);
        fields.cost->setVisible(readyToSell);
        fields.inStock->setVisible(readyToSell && creating);
        fields.qtyConversion->setVisible(readyToSell);
    }
    m_barcode->setLabel(translate(ingredients ? "code" : "product_barcode"));
}

// Rebuilds the combo from the loaded categories and skips any without an id. Row 0 is "no
// category". An id that is no longer listed shows row 0 but leaves m_categoryId unchanged, so
// writeProduct still saves it.
void ProductCUScreen::fillCategories()
{
    m_category->clear();
    m_category->addItem(translate("no_category"));
    const auto& response = m_categoryStore.categoriesResponse();
    if (response && response->data) {
        for (const auto& category : *response->data) {
            if (!category || !category->id)
                continue;
            m_category->addItem(translate(category->name.value_or(QString())), *category->id);
        }
    }
    const int chosen = m_categoryId ? m_category->findData(*m_categoryId) : 0;
    m_category->setCurrentIndex(chosen < 0 ? 0 : chosen);
    updateVisibility();
}

// The picked file is read through localPictures. A missing read or undecodable bytes fall back to
// the RecordImage. That widget is deleted and recreated on each call, so the fallback reflects the
// current imageUrl.
void ProductCUScreen::showPicture()
{
    QPixmap picture;
    if (m_pickedImage) {
        if (const auto bytes = localPictures::readOwnPicture(m_pickedImage))
            picture.loadFromData(*bytes);
    }
    delete m_productImage;
    m_productImage = nullptr;
    if (picture.isNull()) {
        // No new picture: the product's own, or the placeholder every record shows.
        const auto& product = m_productStore.product();
        m_productImage = new RecordImage(std::nullopt, product ? product->imageUrl : std::nullopt,
            QSize(productFormPictureSide, productFormPictureSide), m_pictureFrame);
        m_pictureFrame->layout()->addWidget(m_productImage);
        m_picture->hide();
    } else {
        // Expanding fills the whole square. Example: a 300×200 image becomes 225×150, and the
        // centred 150-pixel label shows its middle.
        m_picture->setPixmap(picture.scaled(productFormPictureSide, productFormPictureSide,
            Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        m_picture->show();
    }
    m_deleteImage->setVisible(m_pickedImage.has_value());
}

void ProductCUScreen::showExtractFrom()
{
    QString text = translate("extract_from");
    if (m_extractFrom)
        text += QStringLiteral(": ")
            + buttonText(m_extractFrom->name.value_or(QStringLiteral("Unknown")));
    m_extractFromButton->setText(text);
    // The clear button appears only while a product is chosen.
    m_clearExtractFrom->setVisible(m_extractFrom != nullptr);
}

void ProductCUScreen::retranslate()
{
    // The title is the only text that depends on the action type. The remaining calls refresh the
    // composed texts: the extract button, the category names and the variant card labels.
    const bool update = m_productStore.productActionType() == QStringLiteral("update");
    appBar()->setTitle(translate(update ? "edit_product" : "create_product"));
    m_saveButton->setText(translate("save"));
    m_typeLabel->setText(translate("product_type"));
    m_readyToSell->setText(translate("ready_to_sell"));
    m_ingredientBased->setText(translate("ingredient_based"));
    m_pickImage->setText(translate("pick_an_image"));
    m_deleteImage->setText(translate("delete_image"));
    m_name->setLabel(translate("product_name"));
    m_scanBarcode->setToolTip(translate("scan_barcode"));
    m_categoryLabel->setText(translate("category"));
    m_descriptionLabel->setText(translate("product_description"));
    m_price->setLabel(translate("price"));
    m_cost->setLabel(translate("cost"));
    m_inStock->setLabel(translate("in_stock"));
    m_inStock->setHint(translate("ignore_if_has_vairants"));
    m_notifyQuantity->setLabel(translate("notify_quantity"));
    m_itemsPerBox->setLabel(translate("items_per_box"));
    m_active->setText(translate("active"));
    m_addVariant->setText(translate("add_variant"));
    showExtractFrom();
    fillCategories();
    rebuildVariantCards();
}

// Name and price are always required; cost is required only for ready-to-sell. Each check sets or
// clears its own error, so a corrected field loses its message. Number fields are then checked for
// fit only when visible within the page.
bool ProductCUScreen::validate()
{
    struct Check {
        TextFieldWidget* field;
        const char* message;
        bool applies;
    };
    bool valid = true;
    for (const Check& check : {Check {m_name, "product_name_required", true},
             Check {m_price, "product_price_required", true},
             Check {m_cost, "product_cost_required", m_productType == 1}}) {
        const bool empty = check.applies && check.field->text().isEmpty();
        check.field->setErrorText(empty ? translate(check.message) : QString());
        valid = valid && !empty;
    }
    std::vector<TextFieldWidget*> numbers {
        m_price, m_cost, m_inStock, m_notifyQuantity, m_itemsPerBox};
    for (const VariantFields& fields : m_variants)
        numbers.insert(
            numbers.end(), {fields.price, fields.cost, fields.inStock, fields.qtyConversion});
    // A field the form hides (items per box once nothing is taken from) refuses nothing.
    const QWidget* page = m_scroll->widget();
    bool fit = true;
    for (TextFieldWidget* field : numbers)
        fit = (!field->isVisibleTo(page) || FormParts::numbersFit({field})) && fit;
    return valid && fit;
}

// Copies every form field into the product, including fields the form currently hides, with
// whatever they hold. extractFromId and extractFrom are set together, so they cannot disagree.
void ProductCUScreen::writeProduct(Product& product) const
{
    product.name = m_name->text();
    product.description = m_description->toPlainText();
    product.barcode = m_barcode->text();
    product.price = FormParts::numberIn(m_price);
    product.cost = FormParts::numberIn(m_cost);
    product.quantity = FormParts::numberIn(m_inStock);
    product.notifyQuantity = FormParts::numberIn(m_notifyQuantity);
    product.imageUpload = m_pickedImage;
    product.categoryId = m_categoryId;
    product.extractFromId = m_extractFrom ? m_extractFrom->id : std::nullopt;
    product.extractFrom = m_extractFrom;
    product.itemsPerBox = FormParts::numberIn(m_itemsPerBox);
    product.type = m_productType;
    product.status = m_active->isChecked() ? 1 : 0;
}

// Among visible fields that carry an error, picks the one highest on the page. Positions are
// compared in page coordinates because the fields sit in different cards.
void ProductCUScreen::showFirstRefusal()
{
    std::vector<TextFieldWidget*> fields {
        m_name, m_price, m_cost, m_inStock, m_notifyQuantity, m_itemsPerBox};
    for (const VariantFields& variant : m_variants)
        fields.insert(
            fields.end(), {variant.price, variant.cost, variant.inStock, variant.qtyConversion});
    QWidget* page = m_scroll->widget();
    TextFieldWidget* first = nullptr;
    for (TextFieldWidget* field : fields) {
        if (!field || !field->isVisibleTo(page) || field->errorText().isEmpty())
            continue;
        if (!first || field->mapTo(page, QPoint()).y() < first->mapTo(page, QPoint()).y())
            first = field;
    }
    if (!first)
        return;
    // The message just shown changes the page's height: scroll once the layout has taken it.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll, shown = QPointer<QWidget>(first)] {
        if (shown)
            scroll->ensureWidgetVisible(shown, 0, 8);
    });
}

// A failed validation returns before anything is written into the store's product. Otherwise the
// lambda passed to m_writes fills the product, marks syncType and starts update or insert.
QCoro::Task<void> ProductCUScreen::save()
{
    if (!validate()) {
        showFirstRefusal();
        co_return;
    }
    QCoro::Task<std::optional<ActionOutcome<Product>>> saving = m_writes.save([this] {
        writeStoreProduct();
        const bool update = m_productStore.productActionType() == QStringLiteral("update");
        m_productStore.product()->syncType
            = update ? QStringLiteral("update") : QStringLiteral("create");
        return update ? m_productStore.update() : m_productStore.insert();
    });
    co_await std::move(saving);
}

// A new product starts with status 1, type 1, a brace-less UUID and the current store and user ids
// when they are known. writeProduct then overwrites status and type from the form, so for example
// an unchecked Active box saves status 0.
void ProductCUScreen::writeStoreProduct()
{
    if (!m_productStore.product()) {
        auto product = std::make_shared<Product>();
        product->status = 1;
        product->type = 1;
        product->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (m_context.store())
            product->storeId = m_context.store()->id;
        if (m_context.user())
            product->userId = m_context.user()->id;
        m_productStore.setProduct(product);
    }
    writeProduct(*m_productStore.product());
    // Variant values are copied only after the product exists, because setControllersToObject
    // reads the store's product.
    setControllersToObject();
}

QCoro::Task<void> ProductCUScreen::pickImage()
{
    // The screen may be destroyed while the picker is open. self turns null then, and the code
    // below does nothing.
    QPointer self(this);
    const std::optional<QString> path
        = co_await pickPicture(m_picker, ImagePicker::Source::gallery, this, "image_not_saved");
    // A null path, whether cancelled or failed, keeps the current picture.
    if (!self || !path)
        co_return;
    m_pickedImage = path;
    showPicture();
}

QCoro::Task<void> ProductCUScreen::scanInto(TextFieldWidget* field)
{
    // A QPointer because the target may be a variant field whose card is deleted while the dialog
    // is open.
    QPointer<TextFieldWidget> target(field);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* notice = new QLabel(translate("scan_barcode_now"), content);
    notice->setObjectName(QStringLiteral("scanNotice"));
    notice->setWordWrap(true);
    layout->addWidget(notice);
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("scan_barcode"), translate("close"), this);
    dialog->setObjectName(QStringLiteral("scanDialog"));
    // Only the close button remains. The scan itself accepts the dialog.
    dialog->confirmButton()->hide();
    // A keyboard-wedge scanner types the code; it lands in the field the dialog was opened for.
    new BarcodeKeyboardListener(dialog, [dialog, target](const QString& code) {
        if (!dialog || !dialog->isVisible())
            return;
        if (target)
            target->setText(code);
        dialog->accept();
    });
    co_await dialog->ask();
    // The dialog may already be gone by the time ask() returns, so it is deleted only through the
    // guard.
    if (dialog)
        delete dialog.data();
}

// Opens a searchable list of products to take this one from. Each search passes the edited
// product's id and the text to findProducts. Only names containing the text, case-insensitively,
// are listed. found holds exactly the listed products in row order, so the selected row indexes it
// directly.
QCoro::Task<void> ProductCUScreen::chooseExtractFrom()
{
    QPointer self(this);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* search = new QLineEdit(content);
    search->setObjectName(QStringLiteral("extractSearch"));
    search->setPlaceholderText(translate("search_product"));
    auto* list = new QListWidget(content);
    list->setObjectName(QStringLiteral("extractList"));
    list->setMinimumSize(360, 300);
    layout->addWidget(search);
    layout->addWidget(list);

    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("extract_from"), translate("choose"), this);
    dialog->setObjectName(QStringLiteral("extractDialog"));
    auto found = std::make_shared<ProductList>();
    const std::optional<qint64> editedId
        = m_productStore.product() ? m_productStore.product()->id : std::nullopt;
    ProductStore* store = &m_productStore;
    const std::optional<qint64> chosenId = m_extractFrom ? m_extractFrom->id : std::nullopt;
    auto load = [store, editedId, found, list, search, chosenId]() -> QCoro::Task<void> {
        QPointer<QListWidget> view(list);
        const QString text = search->text();
        QString query = text;
        ProductList products;
        try {
            // A failing search leaves the list and found as they were.
            products = co_await store->findProducts(editedId, std::move(query));
        } catch (...) {
            co_return;
        }
        // The list may be destroyed while the search is awaited, for example when the dialog
        // closes.
        if (!view)
            co_return;
        found->clear();
        view->clear();
        for (const auto& p : products) {
            const QString name = p->name.value_or(QStringLiteral("Unknown"));
            if (!name.contains(text, Qt::CaseInsensitive))
                continue;
            found->push_back(p);
            auto* item = new QListWidgetItem(p->name.value_or(QStringLiteral("Unknown Product")));
            view->addItem(item);
            // The current choice is preselected, so confirming without touching the list keeps it.
            if (chosenId && p->id == chosenId)
                view->setCurrentItem(item);
        }
    };
    // A search runs one second after the last edit. Parenting the timer to the dialog stops it
    // when the dialog goes.
    auto* debounce = new QTimer(dialog);
    debounce->setSingleShot(true);
    debounce->setInterval(1000);
    QObject::connect(debounce, &QTimer::timeout, dialog, [load] { detach(load()); });
    QObject::connect(search, &QLineEdit::textEdited, debounce, qOverload<>(&QTimer::start));
    detach(load());

    const bool confirmed = co_await dialog->ask();
    if (!self || !dialog)
        co_return;
    const int row = list->currentRow();
    // Cancel, or confirming with no row selected, keeps the previous choice.
    if (confirmed && row >= 0 && size_t(row) < found->size()) {
        m_extractFrom = (*found)[size_t(row)];
        showExtractFrom();
        updateVisibility();
    }
    delete dialog.data();
}

// Saves the cards' edits into the product before the store appends a variant, then rebuilds every
// card from the product.
void ProductCUScreen::addVariant()
{
    setControllersToObject();
    m_productStore.addVariant();
    if (m_productStore.product())
        initializeVariantsControllers(*m_productStore.product());
}

// The index comes from the card's position when it was built. The variant itself is handed to the
// store, and the cards are rebuilt so the indices match again.
void ProductCUScreen::removeVariant(size_t index)
{
    setControllersToObject();
    const auto& product = m_productStore.product();
    if (!product || !product->variants || index >= product->variants->size())
        return;
    const std::shared_ptr<Variant> variant = (*product->variants)[index];
    if (!variant)
        return;
    m_productStore.removeVariant(*variant);
    if (m_productStore.product())
        initializeVariantsControllers(*m_productStore.product());
}
