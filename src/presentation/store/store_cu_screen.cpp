/*
 * Builds the form that creates or edits the store held in StoreStore, filling it from that record
 * when the record has an id and writing the fields back into the same shared record on save. The
 * constructor lays out the text fields, a type choice shown only when creating, a picture area
 * with pick, photo and remove buttons, and a delete button shown only to the owner of an existing
 * store. m_pickedFile is the state shared by picking, removing and saving: showPicture redraws
 * from it, and save copies it into the record's imageUpload. Save and delete both run through
 * m_writes, which disables both buttons while busy and was given closeScreen as its callback;
 * after a write the store list is fetched again.
 */
#include "presentation/store/store_cu_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/files/local_pictures.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/centered_card.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/record_image.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "domain/entities/store.h"
#include "platform/widgets/image_picker.h"
#include "presentation/store/store/store_store.h"
#include "presentation/widgets/pick_picture.h"
#include "utils/widgets/common_widget.h"

namespace {

constexpr int storeFormCardWidth = 500;
constexpr int storeFormPictureSide = 150;

// Sets the object name, the "variant" property, the icon and a pointing cursor on a new button
// owned by parent; the side buttons of the picture area are all made here.
QPushButton* storeFormMakeButton(
    const char* name, const char* icon, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", QString::fromLatin1(variant));
    AppIcons::setButtonIcon(button, QString::fromLatin1(icon));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// An absent value empties the field rather than leaving its previous text in place.
void fill(TextFieldWidget* field, const std::optional<QString>& value)
{
    field->setText(value.value_or(QString()));
}

} // namespace

// m_writes receives closeScreen as its callback, so closing the form after a write is left to it
// and not done by save or deleteStore.
StoreCUScreen::StoreCUScreen(QWidget* parent)
    : Screen(parent), m_stores(locator.get<StoreStore>()), m_picker(locator.get<ImagePicker>()),
      m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("storeCUScreen"));
    showBackButton();
    m_save = FormParts::saveButton(this);
    appBar()->addAction(m_save);

    auto* card = new CenteredCard(storeFormCardWidth, this);
    QWidget* inside = card->card();
    QVBoxLayout* column = card->column();
    column->setSpacing(12);

    m_name = FormParts::textField("nameField", "store", inside);
    m_description = FormParts::textField("descriptionField", "list", inside);
    m_phone = FormParts::textField("phoneField", "phone", inside);
    // Limits the input method to dialable characters; typed text is not otherwise checked here.
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_address = FormParts::textField("addressField", "location", inside, 50);
    for (TextFieldWidget* field : {m_name, m_description, m_phone, m_address})
        column->addWidget(field);

    // The type is chosen once, when the store is created.
    m_typeRow = new QWidget(inside);
    auto* typeLayout = new QVBoxLayout(m_typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->setSpacing(4);
    m_typeLabel = new QLabel(m_typeRow);
    m_typeLabel->setProperty("fieldLabel", true);
    m_type = new QComboBox(m_typeRow);
    m_type->setObjectName(QStringLiteral("storeTypeChoice"));
    m_type->setIconSize({20, 20});
    FormParts::keepWheelForPage(m_type);
    // Each item carries the type code as its data and starts with empty text; retranslate later
    // sets the texts by position, so the items must stay in storeTypes() order.
    for (const auto& [code, label] : storeTypes())
        m_type->addItem(AppIcons::icon(QStringLiteral("store")), QString(), code);
    // Index -1 leaves no type chosen, so the placeholder shows and save writes no storeType unless
    // the user picks one.
    m_type->setCurrentIndex(-1);
    typeLayout->addWidget(m_typeLabel);
    typeLayout->addWidget(m_type);
    column->addWidget(m_typeRow);

    auto* pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(16);
    m_pictureHolder = new QWidget(inside);
    // The holder is fixed at the same 150 by 150 size that showPicture passes to RecordImage, so
    // replacing the picture never resizes the row.
    m_pictureHolder->setFixedSize(storeFormPictureSide, storeFormPictureSide);
    m_pictureLayout = new QVBoxLayout(m_pictureHolder);
    m_pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureRow->addWidget(m_pictureHolder, 0, Qt::AlignTop);
    auto* pictureButtons = new QVBoxLayout;
    pictureButtons->setSpacing(8);
    m_pickImage = storeFormMakeButton("pickImageButton", "photo", "accent", inside);
    m_takePhoto = storeFormMakeButton("takePhotoButton", "camera", "accent", inside);
    // The camera button is hidden wherever the picker reports no camera; its click handler is
    // still connected.
    m_takePhoto->setVisible(m_picker.supportsCamera());
    m_deleteImage = storeFormMakeButton("deleteImageButton", "delete", "red", inside);
    pictureButtons->addWidget(m_pickImage);
    pictureButtons->addWidget(m_takePhoto);
    pictureButtons->addWidget(m_deleteImage);
    pictureButtons->addStretch(1);
    pictureRow->addLayout(pictureButtons, 1);
    column->addSpacing(8);
    column->addLayout(pictureRow);
    column->addSpacing(32);

    m_delete = FormParts::deleteButton(inside);
    m_delete->setObjectName(QStringLiteral("deleteStoreButton"));
    column->addWidget(m_delete);
    column->addStretch(1);
    body()->addWidget(card, 1);

    // This may be null when no record was put in the store; isUpdate is then false, and the && at
    // the delete button's visibility keeps store from being dereferenced.
    const std::shared_ptr<StoreModel>& store = m_stores.store();
    if (isUpdate()) {
        fill(m_name, store->name);
        fill(m_description, store->description);
        fill(m_phone, store->phone);
        fill(m_address, store->address);
        // findData gives -1 for a missing type or a code not in storeTypes(), leaving no choice
        // shown. For example, a record with type "bakery" that is absent from the list shows no
        // type, and save then keeps "bakery".
        m_type->setCurrentIndex(m_type->findData(store->storeType.value_or(QString())));
        // Only a picture this program copied in is taken up again; any other path in the record
        // is left alone and never uploaded.
        if (store->imageUpload && localPictures::isOwnPicture(*store->imageUpload))
            m_pickedFile = store->imageUpload;
    }
    // The type row is hidden when editing, so the type of an existing store cannot be changed from
    // this form.
    m_typeRow->setVisible(!isUpdate());
    m_delete->setVisible(isUpdate() && store->isOwner());
    m_writes.disableWhileBusy(m_save);
    m_writes.disableWhileBusy(m_delete);

    watchErrors(m_stores.errorStore());
    // detach starts the coroutine without waiting for it; the click handler returns at once.
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_pickImage, &QPushButton::clicked, this, [this] { detach(pickImage(false)); });
    connect(m_takePhoto, &QPushButton::clicked, this, [this] { detach(pickImage(true)); });
    // Clearing the picked file brings back the record's own picture in showPicture until save
    // runs. Save then writes the empty m_pickedFile into imageUpload.
    connect(m_deleteImage, &QPushButton::clicked, this, [this] {
        m_pickedFile.reset();
        showPicture();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(deleteStore()); });
    // When the shared record changes, for example when it gains an id, the title switches between
    // create and edit.
    connect(&m_stores, &StoreStore::storeChanged, this, &StoreCUScreen::retranslate);
    showPicture();
    retranslate();
}

// A null record or a record without an id both count as creating.
bool StoreCUScreen::isUpdate() const
{
    const std::shared_ptr<StoreModel>& store = m_stores.store();
    return store && store->id.has_value();
}

void StoreCUScreen::retranslate()
{
    appBar()->setTitle(translate(isUpdate() ? "edit_store" : "create_store"));
    m_save->setText(translate("save"));
    m_name->setLabel(translate("store_name"));
    m_description->setLabel(translate("store_description"));
    m_phone->setLabel(translate("store_phone"));
    m_address->setLabel(translate("store_address"));
    m_typeLabel->setText(translate("store_type"));
    m_type->setPlaceholderText(translate("store_type"));
    // Each entry shows the translation of its label made into a key ("Coffee Shop" ->
    // "coffee_shop"), not of its code.
    const auto& types = storeTypes();
    // Bounded by both counts so that a combo box and a type list of different lengths never index
    // past either.
    for (int i = 0; i < m_type->count() && i < int(types.size()); ++i)
        m_type->setItemText(i, translate(tranKeyMaker(types[size_t(i)].second)));
    m_pickImage->setText(translate("pick_an_image"));
    m_takePhoto->setText(translate("take_a_photo"));
    m_deleteImage->setText(translate("delete_image"));
    m_delete->setText(translate("delete_store"));
}

void StoreCUScreen::showPicture()
{
    // Deletes the previous RecordImage and its layout item before adding the new one, so the
    // holder never holds more than one picture.
    while (QLayoutItem* item = m_pictureLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The remove button appears only for a picture picked in this form, not for one the record
    // already had.
    m_deleteImage->setVisible(m_pickedFile.has_value());
    const std::shared_ptr<StoreModel>& store = m_stores.store();
    // The picked file, else the record's own picture (a local copy, the back end's or the
    // placeholder).
    const std::optional<QString> upload
        = m_pickedFile ? m_pickedFile : (store ? store->imageUpload : std::nullopt);
    // With a picked file, only that file is shown and the URL is dropped; without one, both the
    // record's upload and its URL go to RecordImage, which chooses between them.
    const std::optional<QString> url = m_pickedFile || !store ? std::nullopt : store->imageUrl;
    auto* picture = new RecordImage(
        upload, url, QSize(storeFormPictureSide, storeFormPictureSide), m_pictureHolder);
    picture->setObjectName(QStringLiteral("storePicture"));
    m_pictureLayout->addWidget(picture);
}

QCoro::Task<void> StoreCUScreen::pickImage(bool camera)
{
    // The picker dialog may stay open while the screen is destroyed; the QPointer is checked
    // before any member is touched again.
    QPointer self(this);
    const auto source = camera ? ImagePicker::Source::camera : ImagePicker::Source::gallery;
    const std::optional<QString> copy = co_await pickPicture(m_picker, source, this);
    // A cancelled pick returns no copy and leaves the current picture as it is.
    if (!self || !copy)
        co_return;
    m_pickedFile = copy;
    showPicture();
}

QCoro::Task<void> StoreCUScreen::save()
{
    // The completion callback uses this reference, not this, because the screen may already be
    // closed when it runs.
    StoreStore& stores = m_stores;
    // The list is read again once the form has closed.
    QCoro::Task<std::optional<ActionOutcome<StoreModel>>> saving = m_writes.save(
        [this] {
            // When no record is held, a new one is made and registered in the store before the
            // fields are written into it.
            std::shared_ptr<StoreModel> store = m_stores.store();
            if (!store) {
                store = std::make_shared<StoreModel>();
                m_stores.setStore(store);
            }
            // The form writes into the shared record itself; the values stay there even when
            // the request fails.
            store->name = m_name->text();
            store->description = m_description->text();
            store->phone = m_phone->text();
            store->address = m_address->text();
            // A type this program does not know shows no choice and is kept as it came.
            if (m_type->currentIndex() >= 0)
                store->storeType = m_type->currentData().toString();
            // Copied unconditionally, so a picture removed in the form clears the record's upload
            // as well.
            store->imageUpload = m_pickedFile;
            // The id alone chooses the request: a record without an id is inserted, one with an id
            // is updated.
            return store->id ? m_stores.update() : m_stores.insert();
        },
        [&stores](const StoreModel&) { detach(stores.getStores()); });
    co_await std::move(saving);
}

QCoro::Task<void> StoreCUScreen::deleteStore()
{
    StoreStore& stores = m_stores;
    QCoro::Task<std::optional<ActionOutcome<bool>>> removing
        = m_writes.remove("store", [this] { return m_stores.remove(); });
    const std::optional<ActionOutcome<bool>> outcome = co_await std::move(removing);
    // No outcome, or one whose status is not ok, ends here without a message from this method.
    if (!outcome || !outcome->ok())
        co_return;
    // A refusal without a failure status must not look like a deletion: the form stays open.
    // Otherwise the form has closed (and may be gone) and the list is read again.
    if (!outcome->value.value_or(false)) {
        CommonWidget::toast(translate("store_not_deleted"));
        co_return;
    }
    // Reached only when the back end confirmed the deletion; it uses the local reference because
    // this may be gone.
    detach(stores.getStores());
}
