#include "presentation/customer/customer_cu_screen.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/centered_card.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_image.h"
#include "core/widgets/screen_dialog.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "platform/widgets/image_picker.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "utils/app_localizations.h"
#include "utils/local_pictures.h"
#include "utils/widgets/common_widget.h"

namespace {

constexpr int cardWidth = 500;
constexpr int avatarSide = 150;

QPushButton* makeButton(const char* name, const char* icon, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", QString::fromLatin1(variant));
    AppIcons::setButtonIcon(button, QString::fromLatin1(icon));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TextFieldWidget* makeField(const char* name, const char* icon, QWidget* parent)
{
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QString::fromLatin1(icon));
    options.maxLength = 25;
    auto* field = new TextFieldWidget(options, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Writes the chosen picture into the documents folder as a PNG under a fresh name: only such a
// file is ever uploaded. Nothing when the file is not a picture or cannot be written.
std::optional<QString> copyIntoDocuments(const QString& chosen)
{
    QImageReader reader(chosen);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QDir().mkpath(localPictures::folder());
    QString path = localPictures::newPicturePath();
    // Two pictures picked within one millisecond must not share a file.
    while (QFileInfo::exists(path))
        path = localPictures::folder() + u'/'
            + QString::number(QFileInfo(path).baseName().toLongLong() + 1) + QStringLiteral(".png");
    if (!image.save(path, "PNG"))
        return std::nullopt;
    return path;
}

} // namespace

CustomerCUScreen::CustomerCUScreen(OnSaved onSaved, QWidget* parent)
    : Screen(parent), m_store(locator.get<CustomerStore>()), m_stores(locator.get<StoreStore>()),
      m_users(locator.get<UserStore>()), m_picker(locator.get<ImagePicker>()),
      m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("customerCUScreen"));
    showBackButton();

    m_save = makeButton("saveButton", "save", "primary", this);
    appBar()->addAction(m_save);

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
    m_takePhoto->setVisible(m_picker.supportsCamera());
    m_deleteImage = makeButton("deleteImageButton", "delete", "danger", card->card());
    column->addWidget(m_pickImage);
    column->addWidget(m_takePhoto);
    column->addWidget(m_deleteImage);

    m_name = makeField("nameField", "person", card->card());
    m_email = makeField("emailField", "email", card->card());
    m_phone = makeField("phoneField", "phone", card->card());
    m_address = makeField("addressField", "location", card->card());
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    for (TextFieldWidget* field : {m_name, m_email, m_phone, m_address})
        column->addWidget(field);
    column->addSpacing(50);

    m_delete = makeButton("deleteButton", "delete", "danger", card->card());
    column->addWidget(m_delete);
    column->addStretch(1);
    body()->addWidget(card);

    // The fields start from the customer only when editing; a new customer starts empty.
    const std::shared_ptr<Customer>& customer = m_store.customer();
    if (isUpdate() && customer) {
        m_name->setText(customer->name.value_or(QString()));
        m_email->setText(customer->email.value_or(QString()));
        m_phone->setText(customer->phone.value_or(QString()));
        m_address->setText(customer->address.value_or(QString()));
        if (customer->avatarUpload && !customer->avatarUpload->isEmpty())
            m_pickedFile = customer->avatarUpload;
    }

    watchErrors(m_store.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_name, &TextFieldWidget::submitted, this, [this] { detach(save()); });
    connect(m_pickImage, &QPushButton::clicked, this, [this] { detach(pickImage(false)); });
    connect(m_takePhoto, &QPushButton::clicked, this, [this] { detach(pickImage(true)); });
    connect(m_deleteImage, &QPushButton::clicked, this, [this] {
        m_pickedFile.reset();
        showAvatar();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(handleDeleteCustomer()); });
    connect(&m_store, &CustomerStore::customerActionTypeChanged, this, [this] {
        retranslate();
        updateDeleteVisibility();
    });
    showAvatar();
    updateDeleteVisibility();
    retranslate();
}

void CustomerCUScreen::openAsDialog(QWidget* parent, OnSaved onSaved)
{
    ScreenDialog::open(new CustomerCUScreen(std::move(onSaved)), parent);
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
    m_name->setLabel(translate("customer_name"));
    m_email->setLabel(translate("email"));
    m_phone->setLabel(translate("phone"));
    m_address->setLabel(translate("address"));
}

void CustomerCUScreen::showAvatar()
{
    while (QLayoutItem* item = m_avatarLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::shared_ptr<Customer>& customer = m_store.customer();
    m_deleteImage->setVisible(m_pickedFile.has_value());
    if (!m_pickedFile && !customer)
        return;
    const std::optional<QString> upload = m_pickedFile ? m_pickedFile : customer->avatarUpload;
    const std::optional<QString> url = m_pickedFile ? std::nullopt : customer->avatarUrl;
    auto* image = new RecordImage(upload, url, QSize(avatarSide, avatarSide), m_avatarHolder);
    image->setObjectName(QStringLiteral("customerAvatar"));
    m_avatarLayout->addWidget(image);
}

void CustomerCUScreen::updateDeleteVisibility()
{
    const std::shared_ptr<StoreModel>& store = m_stores.currentStore();
    const std::shared_ptr<Customer>& customer = m_store.customer();
    const std::shared_ptr<User>& me = m_users.authUser();
    const bool createdByMe = customer && me && customer->userId && customer->userId == me->id;
    m_delete->setVisible(isUpdate() && store
        && store->canAndCreatedBy(QStringLiteral("delete_customer"), createdByMe));
}

QCoro::Task<void> CustomerCUScreen::pickImage(bool camera)
{
    QPointer self(this);
    const auto source = camera ? ImagePicker::Source::camera : ImagePicker::Source::gallery;
    const std::optional<QString> chosen = co_await m_picker.pickImage(source, this);
    if (!self || !chosen)
        co_return;
    const std::optional<QString> copy = copyIntoDocuments(*chosen);
    if (!copy) {
        CommonWidget::toast(translate("image_not_readable"));
        co_return;
    }
    m_pickedFile = copy;
    showAvatar();
}

QCoro::Task<void> CustomerCUScreen::save()
{
    QPointer self(this);
    if (m_busy)
        co_return;
    // Only an empty name is refused: a name of blanks is the user's choice.
    if (m_name->text().isEmpty()) {
        m_name->setErrorText(translate("customer_name_required"));
        co_return;
    }
    m_name->setErrorText({});

    const bool update = isUpdate();
    if (const std::shared_ptr<Customer>& customer = m_store.customer()) {
        customer->name = m_name->text();
        customer->email = m_email->text();
        customer->phone = m_phone->text();
        customer->address = m_address->text();
        customer->avatarUpload = m_pickedFile;
        // A customer the back end has never received stays a creation for the next push.
        const bool neverSent = !customer->id && customer->syncType == QStringLiteral("create");
        customer->syncType
            = update && !neverSent ? QStringLiteral("update") : QStringLiteral("create");
    }

    m_busy = true;
    m_save->setEnabled(false);
    QCoro::Task<ActionOutcome<Customer>> saving = update ? m_store.update() : m_store.insert();
    ActionOutcome<Customer> outcome = co_await std::move(saving);
    if (!self)
        co_return;
    m_busy = false;
    m_save->setEnabled(true);
    if (!outcome.ok() || !outcome.value) {
        // A saved customer has already been reloaded by the store; after a failure the list
        // is read again all the same, the form staying open with what was typed.
        QCoro::Task<void> reload = m_store.getCustomers();
        co_await std::move(reload);
        co_return;
    }

    // Closed first, then told: the opener may open something else with the saved customer.
    const OnSaved onSaved = m_onSaved;
    const Customer saved = *outcome.value;
    closeScreen();
    if (onSaved)
        onSaved(saved);
}

QCoro::Task<void> CustomerCUScreen::handleDeleteCustomer()
{
    QPointer self(this);
    if (m_busy)
        co_return;
    auto* content = new QLabel(
        translate("are_you_sure_delete", {{QStringLiteral("item"), QStringLiteral("customer")}}));
    content->setObjectName(QStringLiteral("deleteQuestion"));
    content->setWordWrap(true);
    const QString title = translate("are_you_sure");
    const QString confirmText = translate("delete");
    const bool confirmed = co_await askConfirm(this, content, title, confirmText);
    if (!self || !confirmed)
        co_return;
    m_busy = true;
    QCoro::Task<ActionOutcome<bool>> removing = m_store.remove();
    ActionOutcome<bool> outcome = co_await std::move(removing);
    if (!self)
        co_return;
    m_busy = false;
    if (outcome.ok() && outcome.value.value_or(false))
        closeScreen();
}
