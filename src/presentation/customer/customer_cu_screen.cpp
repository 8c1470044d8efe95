/*
 * Builds the customer form in a centered card: an avatar area with pick, photo and remove buttons,
 * the contact fields, and a delete button. The fields load from the store's customer only when the
 * store's action type is "update". A chosen image path waits in m_pickedFile until save.
 * writeCustomer then copies the fields, that path and a sync type into the store's customer, and
 * CustomerStore::save runs through the Writes helper, whose callback closes the screen.
 */
#include "presentation/customer/customer_cu_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/centered_card.h"
#include "core/widgets/contact_fields.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/record_image.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "platform/widgets/image_picker.h"
#include "presentation/context/current_context.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/widgets/pick_picture.h"

namespace {

// Card width, and the side of the square avatar, in pixels.
constexpr int cardWidth = 500;
constexpr int avatarSide = 150;

// Gives each button its object name, a "variant" dynamic property, an icon and a pointing cursor.
QPushButton* makeButton(const char* name, const char* icon, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", QString::fromLatin1(variant));
    AppIcons::setButtonIcon(button, QString::fromLatin1(icon));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CustomerCUScreen::CustomerCUScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<CustomerStore>()),
      m_context(locator.get<CurrentContext>()), m_picker(locator.get<ImagePicker>()),
      m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("customerCUScreen"));
    showBackButton();

    m_save = makeButton("saveButton", "save", "primary", this);
    appBar()->addAction(m_save);
    m_writes.disableWhileBusy(m_save);

    auto* card = new CenteredCard(cardWidth, this);
    QVBoxLayout* column = card->column();
    column->setContentsMargins(10, 16, 10, 16);
    column->setSpacing(10);

    m_avatarHolder = new QWidget(card->card());
    m_avatarLayout = new QVBoxLayout(m_avatarHolder);
    m_avatarLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_avatarHolder, 0, Qt::AlignHCenter);

    m_pickImage = makeButton("pickImageButton", "image", "accent", card->card());
    m_takePhoto = makeButton("takePhotoButton", "camera", "accent", card->card());
    // The camera button appears only where the picker supports a camera.
    m_takePhoto->setVisible(m_picker.supportsCamera());
    m_deleteImage = makeButton("deleteImageButton", "delete", "danger", card->card());
    column->addWidget(m_pickImage);
    column->addWidget(m_takePhoto);
    column->addWidget(m_deleteImage);

    m_contact = std::make_unique<ContactFields>(card->card());
    m_contact->addTo(column);
    column->addSpacing(50);

    m_delete = makeButton("deleteButton", "delete", "danger", card->card());
    column->addWidget(m_delete);
    column->addStretch(1);
    body()->addWidget(card);
    FormParts::focusFirstFieldWhenShown(card);

    // The fields start from the customer only when editing; a new customer starts empty.
    const std::shared_ptr<Customer>& customer = m_store.customer();
    if (isUpdate() && customer) {
        m_contact->show(*customer);
        // An existing upload path counts as the picked file, so it survives a save; an empty path
        // is ignored.
        if (customer->avatarUpload && !customer->avatarUpload->isEmpty())
            m_pickedFile = customer->avatarUpload;
    }

    watchErrors(m_store.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    // Submitting the name field saves, just as the save button does.
    connect(m_contact->name(), &TextFieldWidget::submitted, this, [this] { detach(save()); });
    connect(m_pickImage, &QPushButton::clicked, this, [this] { detach(pickImage(false)); });
    connect(m_takePhoto, &QPushButton::clicked, this, [this] { detach(pickImage(true)); });
    connect(m_deleteImage, &QPushButton::clicked, this, [this] {
        // Only the pending path is cleared; the record changes at save, when avatarUpload is
        // written from m_pickedFile.
        m_pickedFile.reset();
        showAvatar();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(handleDeleteCustomer()); });
    // The action type can change while the screen is open, and the title and delete button follow
    // it.
    connect(&m_store, &CustomerStore::customerActionTypeChanged, this, [this] {
        retranslate();
        updateDeleteVisibility();
    });
    showAvatar();
    updateDeleteVisibility();
    retranslate();
}

bool CustomerCUScreen::isUpdate() const
{
    return m_store.customerActionType() == QStringLiteral("update");
}

void CustomerCUScreen::retranslate()
{
    appBar()->setTitle(translate(isUpdate() ? "edit_customer" : "create_customer"));
    m_save->setText(translate("save"));
    m_pickImage->setText(translate("pick_an_image"));
    m_takePhoto->setText(translate("take_a_photo"));
    m_deleteImage->setText(translate("delete_image"));
    m_delete->setText(translate("delete_item"));
    m_contact->retranslate("customer_name");
}

void CustomerCUScreen::showAvatar()
{
    // Removes and deletes the previous image widget, so only one avatar is ever in the layout.
    while (QLayoutItem* item = m_avatarLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::shared_ptr<Customer>& customer = m_store.customer();
    m_deleteImage->setVisible(m_pickedFile.has_value());
    if (!m_pickedFile && !customer)
        return;
    // A picked file wins and drops the URL; without one, the customer's own upload and URL are
    // shown.
    const std::optional<QString> upload = m_pickedFile ? m_pickedFile : customer->avatarUpload;
    const std::optional<QString> url = m_pickedFile ? std::nullopt : customer->avatarUrl;
    auto* image = new RecordImage(upload, url, QSize(avatarSide, avatarSide), m_avatarHolder);
    image->setObjectName(QStringLiteral("customerAvatar"));
    m_avatarLayout->addWidget(image);
}

void CustomerCUScreen::updateDeleteVisibility()
{
    const std::shared_ptr<StoreModel>& store = m_context.store();
    const std::shared_ptr<Customer>& customer = m_store.customer();
    const std::shared_ptr<User>& me = m_context.user();
    // A missing userId on either side counts as not created by the signed-in user.
    const bool createdByMe = customer && me && customer->userId && customer->userId == me->id;
    m_delete->setVisible(isUpdate() && store
        && store->canAndCreatedBy(QStringLiteral("delete_customer"), createdByMe));
}

QCoro::Task<void> CustomerCUScreen::pickImage(bool camera)
{
    // The picker is awaited; the QPointer tells whether the screen still exists when it returns.
    QPointer self(this);
    const auto source = camera ? ImagePicker::Source::camera : ImagePicker::Source::gallery;
    const std::optional<QString> copy = co_await pickPicture(m_picker, source, this);
    // A cancelled pick gives no path and leaves everything as it was.
    if (!self || !copy)
        co_return;
    m_pickedFile = copy;
    showAvatar();
}

QCoro::Task<void> CustomerCUScreen::save()
{
    if (!m_contact->checkName("customer_name_required"))
        co_return;
    QCoro::Task<std::optional<ActionOutcome<Customer>>> saving = m_writes.save([this] {
        // isUpdate is read once, so the write and the store call agree on the same mode.
        const bool update = isUpdate();
        writeCustomer(update);
        return m_store.save(update);
    });
    co_await std::move(saving);
}

void CustomerCUScreen::writeCustomer(bool update)
{
    const std::shared_ptr<Customer>& customer = m_store.customer();
    if (!customer)
        return;
    m_contact->writeInto(*customer);
    customer->avatarUpload = m_pickedFile;
    // A customer the back end has never received stays a creation for the next push.
    const bool neverSent = !customer->id && customer->syncType == QStringLiteral("create");
    customer->syncType = update && !neverSent ? QStringLiteral("update") : QStringLiteral("create");
}

QCoro::Task<void> CustomerCUScreen::handleDeleteCustomer()
{
    QCoro::Task<std::optional<ActionOutcome<bool>>> removing
        = m_writes.remove("customer_item", [this] { return m_store.remove(); });
    co_await std::move(removing);
}
