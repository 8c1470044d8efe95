/*
 * Shows the home screen of a checked-in user: a greeting with the balance, the current store and a
 * switch button, a grid of feature tiles, and a menu of personal and terminal actions. The
 * constructor builds the layout once and takes shared stores from the locator; after that, signals
 * from the current context and the theme store redraw only the parts that depend on them. A user
 * change refreshes the title and menu, a store change refreshes the store name and rebuilds the
 * grid, and a theme change rebuilds the menu. Dialogs run as detached coroutines that hold
 * QPointer guards, because the screen or the dialog may be gone when an await comes back.
 */
#include "presentation/home/home_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "build_settings.h"
#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/http/api_client.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/internet_status_widget.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_style.h"
#include "domain/entities/store.h"
#include "presentation/context/current_context.h"
#include "presentation/home/home_tiles.h"
#include "presentation/home/widgets/home_dialogs.h"
#include "presentation/home/widgets/home_grid.h"
#include "presentation/home/widgets/store_qr_widget.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/theme_store.h"
#include "presentation/user/store/user_store.h"

namespace {

// The back end's base address: the one the HTTP client was built with, which is the
// build-time setting unless a test points it elsewhere.
QString apiBaseUrl()
{
    if (locator.isRegistered<ApiClient>())
        return locator.get<ApiClient>().config().baseUrl;
    // With no client registered, the compile-time address is used as it stands.
    return QStringLiteral(POS_API_BASE_URL);
}

} // namespace

// The stores and the context are looked up from the locator at construction, so they must be
// registered before any home screen is made.
HomeScreen::HomeScreen(std::optional<bool> hasConnection, QWidget* parent)
    : Screen(parent), m_themeStore(locator.get<ThemeStore>()),
      m_languageStore(locator.get<LanguageStore>()), m_context(locator.get<CurrentContext>()),
      m_userStore(locator.get<UserStore>()),
      m_menu(addMenuButton(QStringLiteral("homeMenuButton"))),
      m_storeName(plainLabel(QString(), TextStyle::TitleMedium)), m_switchStore(new QPushButton),
      m_gridHost(new QVBoxLayout), m_version(QStringLiteral(POS_VERSION))
{
    setObjectName(QStringLiteral("homeScreen"));
    m_menu->setObjectName(QStringLiteral("homeMenu"));
    // Comparing the optional with false is true only when it holds false, so both std::nullopt and
    // true skip the band.
    if (hasConnection == false) {
        auto* band = new InternetStatusWidget(false, this);
        band->setObjectName(QStringLiteral("offlineBand"));
        band->setFixedHeight(25);
        body()->addWidget(band);
    }

    m_storeName->setObjectName(QStringLiteral("currentStoreName"));
    m_switchStore->setObjectName(QStringLiteral("switchStoreButton"));
    m_switchStore->setProperty("variant", QStringLiteral("primary"));
    m_switchStore->setIcon(AppIcons::icon(QStringLiteral("swap"), roleColor(ColorRole::onFill)));
    m_switchStore->setCursor(Qt::PointingHandCursor);

    auto* storeRow = new QFrame;
    storeRow->setObjectName(QStringLiteral("currentStoreTile"));
    storeRow->setProperty("card", true);
    auto* storeLayout = new QHBoxLayout(storeRow);
    storeLayout->setContentsMargins(16, 8, 16, 8);
    auto* storeIcon = new QLabel;
    storeIcon->setPixmap(AppIcons::pixmap(
        QStringLiteral("store"), roleColor(ColorRole::accent), 28, devicePixelRatioF()));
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
    body()->addWidget(scroll, 1);

    // The store list is where the current store gets changed; the storeChanged handler below then
    // redraws this screen.
    connect(m_switchStore, &QPushButton::clicked, this, [] { navigate(Routes::storeList); });
    // The menu depends on the user as well as the title, because the password entry reads
    // set_password or change_password according to the user's hasPassword.
    connect(&m_context, &CurrentContext::userChanged, this, [this] {
        showTitle();
        buildMenu();
    });
    // The tiles depend on the store's permissions and type, so a new store needs a new grid.
    connect(&m_context, &CurrentContext::storeChanged, this, [this] {
        showStore();
        showGrid();
    });
    // Rebuilt so that the theme entry swaps its sun or moon icon.
    connect(&m_themeStore, &ThemeStore::darkModeChanged, this, &HomeScreen::buildMenu);
    showGrid();
    // Fills the title, the store name, the button text and the menu for the first time.
    retranslate();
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
    // With no user, only the greeting is shown.
    const auto& user = m_context.user();
    if (!user) {
        appBar()->setTitle(translate("hello"));
        return;
    }
    // For name N and balance B the title reads as the greeting, a space, then N followed by "! ("
    // B ")"; a missing name leaves the space before the exclamation mark.
    appBar()->setTitle(translate("hello") + QLatin1Char(' ') + user->name.value_or(QString())
        + QStringLiteral("! (") + user->getFormatedBalance() + QLatin1Char(')'));
}

void HomeScreen::showStore()
{
    // Shows an empty name when there is no store or the store has no name.
    const auto& store = m_context.store();
    m_storeName->setText(store ? store->name.value_or(QString()) : QString());
}

void HomeScreen::showGrid()
{
    if (m_grid) {
        // Out of the screen at once; deleted later, as a tap on it may be what changed the store.
        m_gridHost->removeWidget(m_grid);
        m_grid->hide();
        m_grid->setParent(nullptr);
        m_grid->deleteLater();
    }
    // With no store, homeTiles gets a null pointer and returns only the tiles that have no gate.
    m_grid = new HomeGrid(homeTiles(m_context.store().get()));
    // Each tile carries its route, so the grid needs no other wiring than navigation.
    connect(m_grid, &HomeGrid::tileChosen, this, [](const QString& route) { navigate(route); });
    m_gridHost->addWidget(m_grid);
}

void HomeScreen::buildMenu()
{
    // Cleared and refilled on each call, so the entries always match the current user, theme and
    // language.
    m_menu->clear();
    // Gives each action an object name that can be found by lookup, apart from its translated
    // text.
    const auto add = [this](const char* name, const QString& icon, const QString& text) {
        QAction* entry = m_menu->addAction(AppIcons::icon(icon), text);
        entry->setObjectName(QString::fromLatin1(name));
        return entry;
    };
    connect(add("change_language", QStringLiteral("language"), translate("change_language")),
        &QAction::triggered, this, [this] { detach(chooseLanguage()); });
    // In dark mode the entry shows a sun and the action turns dark mode off; in light mode it
    // shows a moon and turns it on.
    connect(add("toggle_theme",
                m_themeStore.darkMode() ? QStringLiteral("sun") : QStringLiteral("moon"),
                translate("toggle_theme")),
        &QAction::triggered, this,
        [this] { detach(m_themeStore.changeBrightnessToDark(!m_themeStore.darkMode())); });
    connect(add("store_qr", QStringLiteral("qr_code"), translate("store_qr")), &QAction::triggered,
        this, [this] { detach(showStoreQr()); });
    connect(add("update_profile", QStringLiteral("person"), translate("update_profile")),
        &QAction::triggered, this, [] { navigate(Routes::updateProfile); });
    const auto& user = m_context.user();
    // The label is change_password only when hasPassword is exactly true; false, unknown or no
    // user gives set_password, and both open the same route.
    connect(add("change_password", QStringLiteral("password"),
                translate(user && user->hasPassword == true ? "change_password" : "set_password")),
        &QAction::triggered, this, [] { navigate(Routes::changePassword); });
    connect(add("contact_us", QStringLiteral("help"), translate("contact_us")), &QAction::triggered,
        this, [this] { detach(showContact()); });
    connect(add("check_out", QStringLiteral("logout"), translate("check_out")), &QAction::triggered,
        this, &HomeScreen::checkOut);

    // The version is shown as a disabled widget action at the end of the menu, so it can be read
    // but not chosen.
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

QCoro::Task<void> HomeScreen::chooseLanguage()
{
    // Both pointers are guarded, because the screen or the dialog may be deleted while the choice
    // is awaited.
    QPointer<HomeScreen> self(this);
    QPointer<LanguageDialog> dialog = new LanguageDialog(m_languageStore, this);
    // An empty result leaves the language untouched; the change is made only while the screen
    // still exists.
    const std::optional<QString> code = co_await dialog->choose();
    if (dialog)
        dialog->deleteLater();
    // The dialog is closed by now; then the whole interface switches.
    if (self && code)
        m_languageStore.changeLanguage(*code);
}

QCoro::Task<void> HomeScreen::showStoreQr()
{
    // Without a store, the name and uuid both go in as std::nullopt.
    const auto& store = m_context.store();
    auto* qr = new StoreQrWidget(
        store ? store->name : std::nullopt, store ? store->uuid : std::nullopt, apiBaseUrl());
    // The QPointer turns null if the dialog is deleted during the await, which keeps deleteLater
    // from being called on a freed dialog.
    QPointer<ShowDialog> dialog = new ShowDialog(qr, translate("store_qr"), this);
    dialog->setObjectName(QStringLiteral("storeQrDialog"));
    co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<void> HomeScreen::showContact()
{
    // Same pattern as the other dialogs: awaited, then scheduled for deletion only if it still
    // exists.
    QPointer<ContactDialog> dialog = new ContactDialog(this);
    co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
}

void HomeScreen::checkOut()
{
    // The check-in screen opens at once; a failed request leaves the stored flag as it was.
    detach(m_userStore.checkOut());
    // Leaves this screen for check-in without waiting for the check-out request started above.
    startOver(Routes::checkIn);
}
