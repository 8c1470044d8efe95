#include "presentation/user/user_check_in_screen.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include "app/restart_widget.h"
#include "build_settings.h"
#include "constants/app_colors.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/session/app_session.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"
#include "presentation/order/store/order_store.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/check_in_flow.h"
#include "presentation/user/store/user_store.h"
#include "presentation/user/user_helpers.h"
#include "utils/app_localizations.h"
#include "utils/widgets/common_widget.h"
#include "utils/widgets/navigation_service.h"
#include "utils/widgets/navigator.h"

namespace {

const QString appName = QStringLiteral("Sarvelinto POS");

QColor iconColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// One staff member: the name with the role in blue, and the e-mail address and phone under it.
QWidget* staffRow(const User& user)
{
    auto* row = new QWidget;
    auto* name = new QLabel(user.name.value_or(QString()), row);
    name->setTextFormat(Qt::PlainText);
    setTextStyle(name, TextStyle::TitleMedium);
    const QString roleName
        = user.storeRole ? user.storeRole->displayName.value_or(QString()) : QString();
    auto* role = new QLabel(
        QStringLiteral(" (") + translateDisplayName(roleName) + QStringLiteral(")"), row);
    role->setTextFormat(Qt::PlainText);
    role->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::blue.name()));
    auto* contact = new QLabel(user.getEmailPhone(), row);
    contact->setTextFormat(Qt::PlainText);
    setTextStyle(contact, TextStyle::BodyMedium);

    auto* title = new QHBoxLayout;
    title->setSpacing(0);
    title->addWidget(name);
    title->addWidget(role);
    title->addStretch(1);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(2);
    layout->addLayout(title);
    layout->addWidget(contact);
    return row;
}

QToolButton* contactButton(
    const QString& icon, const QString& text, const QUrl& target, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIcon(AppIcons::icon(icon, AppColors::blue));
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(AppColors::blue.name()));
    QObject::connect(button, &QToolButton::clicked, button, [target] {
        // A system without a handler for the address simply does nothing.
        QDesktopServices::openUrl(target);
    });
    return button;
}

} // namespace

UserCheckInScreen::UserCheckInScreen(QWidget* parent)
    : QWidget(parent), m_userStore(locator.get<UserStore>()),
      m_storeStore(locator.get<StoreStore>()), m_orderStore(locator.get<OrderStore>()),
      m_appBar(new AppBar(this)), m_refresh(new QToolButton(this)), m_menu(new QToolButton(this)),
      m_list(new QListWidget), m_empty(new QLabel), m_welcomeText(nullptr),
      m_add(new QToolButton(this))
{
    setObjectName(QStringLiteral("userCheckInScreen"));
    m_appBar->setBackVisible(false);

    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setAutoRaise(true);
    // Uncoloured icons follow the palette, so a theme change repaints them in place.
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh")));
    m_refresh->setIconSize({24, 24});
    connect(
        m_refresh, &QToolButton::clicked, this, [this] { detach(m_userStore.getStoreUsers()); });
    m_appBar->addAction(m_refresh);

    m_menu->setObjectName(QStringLiteral("userMenuButton"));
    m_menu->setAutoRaise(true);
    m_menu->setIcon(AppIcons::icon(QStringLiteral("more_vert")));
    m_menu->setIconSize({24, 24});
    m_menu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_menu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_menu);
    QAction* logoutAction = menu->addAction(AppIcons::icon(QStringLiteral("logout")), QString());
    logoutAction->setObjectName(QStringLiteral("logoutAction"));
    connect(logoutAction, &QAction::triggered, this,
        [this] { detach(handleLogout(this, m_orderStore, m_storeStore, m_userStore)); });
    m_menu->setMenu(menu);
    m_appBar->addAction(m_menu);

    m_list->setObjectName(QStringLiteral("staffList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int index = m_list->row(item);
        const auto& response = m_userStore.storeUsersResponse();
        if (response && response->data && index >= 0
            && index < static_cast<int>(response->data->size()))
            openCheckInDialog(response->data->at(static_cast<size_t>(index)));
    });
    m_empty->setObjectName(QStringLiteral("noRecordFound"));
    m_empty->setAlignment(Qt::AlignCenter);

    m_listCard = new QFrame;
    m_listCard->setProperty("card", true);
    auto* listLayout = new QVBoxLayout(m_listCard);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_list, 1);
    listLayout->addWidget(m_empty, 1);

    m_welcome = buildWelcomePanel();
    auto* bodyWidget = new QWidget(this);
    auto* body = new QHBoxLayout(bodyWidget);
    body->setContentsMargins(8, 8, 8, 8);
    body->addWidget(m_welcome, 2);
    body->addWidget(m_listCard, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(bodyWidget, 1);

    m_add->setObjectName(QStringLiteral("addStaffButton"));
    m_add->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white));
    m_add->setIconSize(QSize(24, 24));
    m_add->setFixedSize(56, 56);
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none;"
                                        " border-radius: 28px; }")
                             .arg(AppColors::blue.name()));
    connect(m_add, &QToolButton::clicked, this, [this] {
        auto user = std::make_shared<User>();
        user->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_userStore.setUser(user);
        if (Navigator* navigator = NavigationService::navigator())
            navigator->push(QStringLiteral("/add_or_change_role"));
    });

    connect(&locator.get<LanguageStore>(), &LanguageStore::localeChanged, this,
        &UserCheckInScreen::retranslate);
    connect(
        &m_userStore, &UserStore::storeUsersResponseChanged, this, &UserCheckInScreen::showStaff);
    connect(&m_userStore, &UserStore::isLoadingChanged, this, &UserCheckInScreen::showStaff);
    connect(&m_storeStore, &StoreStore::currentStoreChanged, this,
        &UserCheckInScreen::refreshAddButton);
    connect(&m_userStore.errorStore(), &ErrorStore::errorMessageChanged, this,
        [this](const QString& message) {
            showErrorMessage(this, locator.get<AppSession>(), message);
        });

    retranslate();
    showStaff();
    refreshAddButton();
    updateLayout();
}

QWidget* UserCheckInScreen::buildWelcomePanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("welcomePanel"));
    auto* column = new QWidget(panel);
    column->setMaximumWidth(500);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(16);

    auto* icon = new QLabel(column);
    icon->setPixmap(QPixmap(QStringLiteral(":/assets/icons/ic_launcher.png"))
                        .scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setFixedSize(100, 100);
    columnLayout->addWidget(icon, 0, Qt::AlignHCenter);

    m_welcomeText = new QLabel(column);
    m_welcomeText->setObjectName(QStringLiteral("checkInMessage"));
    m_welcomeText->setTextFormat(Qt::RichText);
    m_welcomeText->setWordWrap(true);
    m_welcomeText->setAlignment(Qt::AlignCenter);
    columnLayout->addWidget(m_welcomeText);

    const QString phone = QStringLiteral(POS_SUPPORT_PHONE);
    const QString email = QStringLiteral(POS_SUPPORT_EMAIL);
    const QString chat = QStringLiteral(POS_SUPPORT_CHAT_URL);
    if (!phone.isEmpty()) {
        const QString first = phone.section(QLatin1Char(','), 0, 0).trimmed();
        columnLayout->addWidget(contactButton(QStringLiteral("phone"), phone,
                                    QUrl(QStringLiteral("tel:") + first), column),
            0, Qt::AlignHCenter);
    }
    if (!email.isEmpty()) {
        columnLayout->addWidget(contactButton(QStringLiteral("email"), email,
                                    QUrl(QStringLiteral("mailto:") + email), column),
            0, Qt::AlignHCenter);
    }
    if (!chat.isEmpty()) {
        columnLayout->addWidget(
            contactButton(QStringLiteral("chat"), chat, QUrl(chat), column), 0, Qt::AlignHCenter);
    }

    // Stretches rather than an alignment: an aligned widget loses the height its wrapped text
    // needs.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column, 4);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return panel;
}

void UserCheckInScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void UserCheckInScreen::updateLayout()
{
    m_welcome->setVisible(width() >= desktopWidth);
    placeAddButton();
}

void UserCheckInScreen::placeAddButton()
{
    m_add->move(width() - m_add->width() - 16, height() - m_add->height() - 16);
    m_add->raise();
}

void UserCheckInScreen::retranslate()
{
    m_appBar->setTitle(translate("check_in"));
    m_refresh->setToolTip(translate("refresh"));
    if (QMenu* menu = m_menu->menu())
        menu->actions().first()->setText(translate("logout"));
    m_empty->setText(translate("no_record_found"));
    m_welcomeText->setText(
        QStringLiteral("<p style='font-size: 22px;'>%1</p>")
            .arg(translate("check_in_msg", {{QStringLiteral("app_name"), appName}})));
    showStaff();
}

void UserCheckInScreen::showStaff()
{
    m_list->clear();
    const auto& response = m_userStore.storeUsersResponse();
    if (response && response->data) {
        for (const auto& user : *response->data) {
            auto* item = new QListWidgetItem(m_list);
            QWidget* row = staffRow(user ? *user : User {});
            item->setSizeHint(row->sizeHint());
            m_list->setItemWidget(item, row);
        }
    }
    const bool none = m_list->count() == 0;
    m_list->setVisible(!none);
    m_empty->setVisible(none && !m_userStore.isLoading());
}

void UserCheckInScreen::refreshAddButton()
{
    const auto& store = m_storeStore.currentStore();
    m_add->setVisible(store && store->can(QStringLiteral("create_user")));
    placeAddButton();
}

void UserCheckInScreen::openCheckInDialog(std::shared_ptr<User> user)
{
    if (!user || m_dialog)
        return;
    auto* content = new QWidget;
    auto* label = new QLabel(
        translate("employee") + QStringLiteral(": ") + user->name.value_or(QString()), content);
    label->setObjectName(QStringLiteral("checkInEmployee"));
    label->setTextFormat(Qt::PlainText);
    TextFieldWidget::Options options;
    options.label = translate("password");
    options.icon = AppIcons::icon(QStringLiteral("lock"), iconColor(this));
    options.obscure = true;
    options.maxLength = 25;
    auto* password = new TextFieldWidget(options, content);
    password->setObjectName(QStringLiteral("checkInPassword"));
    password->setText(m_password);
    connect(password, &TextFieldWidget::textChanged, this,
        [this](const QString& text) { m_password = text; });
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(password);
    content->setMinimumWidth(320);

    QPointer<UserCheckInScreen> self(this);
    m_dialog = customConfirm(
        content, this,
        [self] {
            if (!self)
                return;
            self->m_password.clear();
            if (self->m_dialog)
                self->m_dialog->close();
        },
        [self, user] {
            if (self && !self->m_busy)
                detach(self->checkIn(user));
        },
        translate("check_in"), translate("confirm"));
    password->lineEdit()->setFocus();
}

QCoro::Task<void> UserCheckInScreen::checkIn(std::shared_ptr<User> user)
{
    QPointer<UserCheckInScreen> self(this);
    m_busy = true;
    const CheckInFlow flow {m_userStore, m_storeStore};
    QString password = m_password;
    // A failed sign-in is in the user store's error state, shown by this screen.
    CheckInFlow::Tell tell
        = [self](const QString& text) { showErrorMessage(self, locator.get<AppSession>(), text); };
    const CheckInResult result = co_await flow.run(std::move(user), std::move(password), tell);
    if (!self)
        co_return;
    if (result != CheckInResult::checkedIn) {
        // The dialog stays open with the typed password; the person may try again.
        m_busy = false;
        co_return;
    }
    m_password.clear();
    QTimer::singleShot(restartDelayMsecs, this, [this] { RestartWidget::restartApp(this); });
}
