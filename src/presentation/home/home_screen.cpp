#include "presentation/home/home_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "build_settings.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/http/api_client.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/internet_status_widget.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_style.h"
#include "presentation/home/home_tiles.h"
#include "presentation/home/widgets/home_dialogs.h"
#include "presentation/home/widgets/home_grid.h"
#include "presentation/home/widgets/store_qr_widget.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/theme_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "utils/app_localizations.h"
#include "utils/widgets/navigation_service.h"
#include "utils/widgets/navigator.h"
#include "utils/widgets/routes.h"

namespace {

// The back end's base address: the one the HTTP client was built with, which is the
// build-time setting unless a test points it elsewhere.
QString apiBaseUrl()
{
    if (locator.isRegistered<ApiClient>())
        return locator.get<ApiClient>().config().baseUrl;
    return QStringLiteral(POS_API_BASE_URL);
}

} // namespace

HomeScreen::HomeScreen(std::optional<bool> hasConnection, QWidget* parent)
    : QWidget(parent), m_themeStore(locator.get<ThemeStore>()),
      m_languageStore(locator.get<LanguageStore>()), m_storeStore(locator.get<StoreStore>()),
      m_userStore(locator.get<UserStore>()), m_appBar(new AppBar(this)),
      m_menuButton(new QToolButton(this)), m_menu(new QMenu(this)), m_storeName(new QLabel),
      m_switchStore(new QPushButton), m_gridHost(new QVBoxLayout),
      m_version(QStringLiteral(POS_VERSION))
{
    setObjectName(QStringLiteral("homeScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    m_menuButton->setObjectName(QStringLiteral("homeMenuButton"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setIcon(AppIcons::icon(QStringLiteral("more_vert")));
    m_menuButton->setIconSize({24, 24});
    m_menuButton->setStyleSheet(QStringLiteral(
        "QToolButton { padding: 8px; } QToolButton::menu-indicator { image: none; }"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(m_menu);
    m_menu->setObjectName(QStringLiteral("homeMenu"));
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px 0 8px; }"
                                         "QMenu::icon { padding-left: 12px; }"));
    m_appBar->addAction(m_menuButton);
    connect(m_appBar, &AppBar::backRequested, this, [] {
        if (Navigator* navigator = NavigationService::navigator())
            navigator->pop();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    if (hasConnection == false) {
        auto* band = new InternetStatusWidget(false, this);
        band->setObjectName(QStringLiteral("offlineBand"));
        band->setFixedHeight(25);
        m_offlineBand = band;
        layout->addWidget(band);
    }

    m_storeName->setObjectName(QStringLiteral("currentStoreName"));
    m_storeName->setTextFormat(Qt::PlainText);
    setTextStyle(m_storeName, TextStyle::TitleMedium);
    m_switchStore->setObjectName(QStringLiteral("switchStoreButton"));
    m_switchStore->setIcon(AppIcons::icon(QStringLiteral("swap"), Qt::white));
    m_switchStore->setCursor(Qt::PointingHandCursor);
    m_switchStore->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white;"
                                                " border: none; border-radius: 4px;"
                                                " padding: 8px 16px; }"
                                                "QPushButton:hover { background: #1E88E5; }"));
    connect(m_switchStore, &QPushButton::clicked, this, [this] { push(Routes::storeList); });

    auto* storeRow = new QFrame;
    storeRow->setObjectName(QStringLiteral("currentStoreTile"));
    storeRow->setProperty("card", true);
    auto* storeLayout = new QHBoxLayout(storeRow);
    storeLayout->setContentsMargins(16, 8, 16, 8);
    auto* storeIcon = new QLabel;
    storeIcon->setPixmap(AppIcons::pixmap(
        QStringLiteral("store"), QColor(0x21, 0x96, 0xF3), 28, devicePixelRatioF()));
    storeLayout->addWidget(storeIcon);
    storeLayout->addWidget(m_storeName, 1);
    storeLayout->addWidget(m_switchStore);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 8, 0, 16);
    pageLayout->setSpacing(0);
    auto* storeMargin = new QHBoxLayout;
    storeMargin->setContentsMargins(15, 0, 15, 0);
    storeMargin->addWidget(storeRow);
    pageLayout->addLayout(storeMargin);
    pageLayout->addLayout(m_gridHost);
    pageLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("homeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);

    connect(&m_userStore, &UserStore::authUserChanged, this, [this] {
        showTitle();
        buildMenu();
    });
    connect(&m_storeStore, &StoreStore::currentStoreChanged, this, [this] {
        showStore();
        showGrid();
    });
    connect(&m_themeStore, &ThemeStore::darkModeChanged, this, &HomeScreen::buildMenu);

    showGrid();
    retranslate();
}

QString HomeScreen::title() const
{
    return m_appBar->title();
}

void HomeScreen::showEvent(QShowEvent* event)
{
    const auto* navigator = qobject_cast<const Navigator*>(parentWidget());
    m_appBar->setBackVisible(
        navigator && navigator->canPop() && navigator->currentWidget() == this);
    QWidget::showEvent(event);
}

void HomeScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void HomeScreen::retranslate()
{
    showTitle();
    showStore();
    m_switchStore->setText(translate("switch_store"));
    buildMenu();
}

void HomeScreen::showTitle()
{
    const auto& user = m_userStore.authUser();
    if (!user) {
        m_appBar->setTitle(translate("hello"));
        return;
    }
    m_appBar->setTitle(translate("hello") + QLatin1Char(' ') + user->name.value_or(QString())
        + QStringLiteral("! (") + user->getFormatedBalance() + QLatin1Char(')'));
}

void HomeScreen::showStore()
{
    const auto& store = m_storeStore.currentStore();
    m_storeName->setText(store ? store->name.value_or(QString()) : QString());
}

void HomeScreen::showGrid()
{
    if (m_grid) {
        m_gridHost->removeWidget(m_grid);
        m_grid->deleteLater();
    }
    m_grid = new HomeGrid(homeTiles(m_storeStore.currentStore().get()));
    connect(m_grid, &HomeGrid::tileChosen, this, &HomeScreen::push);
    m_gridHost->addWidget(m_grid);
}

void HomeScreen::buildMenu()
{
    m_menu->clear();
    const auto add = [this](const char* name, const char* icon, const QString& text,
                         void (HomeScreen::*action)()) {
        QAction* entry = m_menu->addAction(AppIcons::icon(QString::fromLatin1(icon)), text);
        entry->setObjectName(QString::fromLatin1(name));
        connect(entry, &QAction::triggered, this, action);
    };
    add("change_language", "language", translate("change_language"),
        &HomeScreen::openLanguageDialog);
    QAction* theme = m_menu->addAction(
        AppIcons::icon(m_themeStore.darkMode() ? QStringLiteral("sun") : QStringLiteral("moon")),
        translate("toggle_theme"));
    theme->setObjectName(QStringLiteral("toggle_theme"));
    connect(theme, &QAction::triggered, this,
        [this] { detach(m_themeStore.changeBrightnessToDark(!m_themeStore.darkMode())); });
    add("store_qr", "qr_code", translate("store_qr"), &HomeScreen::openStoreQr);
    QAction* profile
        = m_menu->addAction(AppIcons::icon(QStringLiteral("person")), translate("update_profile"));
    profile->setObjectName(QStringLiteral("update_profile"));
    connect(
        profile, &QAction::triggered, this, [this] { push(QStringLiteral("/update_profile")); });
    const auto& user = m_userStore.authUser();
    QAction* password = m_menu->addAction(AppIcons::icon(QStringLiteral("password")),
        translate(user && user->hasPassword == true ? "change_password" : "set_password"));
    password->setObjectName(QStringLiteral("change_password"));
    connect(
        password, &QAction::triggered, this, [this] { push(QStringLiteral("/change_password")); });
    add("contact_us", "help", translate("contact_us"), &HomeScreen::openContact);
    add("check_out", "logout", translate("check_out"), &HomeScreen::checkOut);

    auto* version = new QLabel(QStringLiteral("v. ") + m_version);
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setAlignment(Qt::AlignCenter);
    version->setEnabled(false);
    version->setMinimumHeight(48);
    auto* versionEntry = new QWidgetAction(m_menu);
    versionEntry->setObjectName(QStringLiteral("version"));
    versionEntry->setDefaultWidget(version);
    versionEntry->setEnabled(false);
    m_menu->addAction(versionEntry);
}

void HomeScreen::push(const QString& route)
{
    if (Navigator* navigator = NavigationService::navigator())
        navigator->push(route);
}

void HomeScreen::openLanguageDialog()
{
    auto* dialog = new LanguageDialog(m_languageStore, m_themeStore.darkMode(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void HomeScreen::openStoreQr()
{
    const auto& store = m_storeStore.currentStore();
    auto* qr = new StoreQrWidget(
        store ? store->name : std::nullopt, store ? store->uuid : std::nullopt, apiBaseUrl());
    auto* dialog = new ContentDialog(qr, this);
    dialog->setObjectName(QStringLiteral("storeQrDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void HomeScreen::openContact()
{
    auto* dialog = new ContactDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void HomeScreen::checkOut()
{
    // The check-in screen opens at once; a failed request leaves the stored flag as it was.
    detach(m_userStore.checkOut());
    if (Navigator* navigator = NavigationService::navigator())
        navigator->pushAndRemoveUntil(Routes::checkIn);
}
