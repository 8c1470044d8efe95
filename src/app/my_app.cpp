#include "app/my_app.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

#include "app/first_screen.h"
#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/local_db/local_database_client.h"
#include "core/session/app_session.h"
#include "core/session/expired_sign_out.h"
#include "core/widgets/app_style.h"
#include "core/widgets/input_owner.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/navigator.h"
#include "core/widgets/pending_screen.h"
#include "core/widgets/routes.h"
#include "presentation/home/home_screen.h"
#include "presentation/language/choose_language_screen.h"
#include "presentation/printer/store/printer_store.h"
#include "presentation/printing/print_dispatcher.h"
#include "presentation/printing/print_failure_notice.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/theme_store.h"
#include "utils/widgets/common_widget.h"

MyApp::MyApp(QWidget* parent)
    : QWidget(parent), m_themeStore(locator.get<ThemeStore>()),
      m_languageStore(locator.get<LanguageStore>()), m_session(locator.get<AppSession>()),
      m_printerStore(locator.get<PrinterStore>()),
      m_printDispatcher(locator.get<PrintDispatcher>()), m_navigator(new Navigator(this))
{
    setObjectName(QStringLiteral("myApp"));
    // A click on an empty area lands here and takes the focus away from the text field.
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    NavigationService::setNavigator(m_navigator);
    // An unauthenticated answer from any store signs out here, whichever screen is shown.
    new ExpiredSignOut(
        m_session, [navigator = m_navigator] { navigator->pushAndRemoveUntil(Routes::login); },
        this);
    // A scan the scanner broke off is told wherever it was made: nothing of it was taken.
    connect(&InputOwner::instance(), &InputOwner::scanNotReadWhole, this,
        [] { CommonWidget::toast(translate("scan_not_read_whole")); });

    detach(loadPrinters());
    initPrinter();
    // A restarted screen tree shows the band the connection calls for, as the first one did.
    m_hasConnection = locator.get<Connectivity>().hasConnection();
    connect(&locator.get<Connectivity>(), &Connectivity::connectivityChanged, this,
        &MyApp::onConnectivityChanged);
    connect(&m_themeStore, &ThemeStore::darkModeChanged, this, [this] {
        applyTheme();
        rebuild();
    });
    connect(&m_languageStore, &LanguageStore::localeChanged, this, [this] {
        applyTheme();
        rebuild();
    });

    applyTheme();
    const QString first = getScreen();
    m_rootConnection = m_hasConnection;
    m_navigator->setRoot(buildFirstScreen(first), first);
}

MyApp::~MyApp() = default;

QCoro::Task<void> MyApp::loadPrinters()
{
    QPointer self(this);
    QCoro::Task<void> opened = locator.get<LocalDatabaseClient>().opened();
    co_await std::move(opened);
    if (!self)
        co_return;
    co_await m_printerStore.getPrinters();
}

void MyApp::initPrinter()
{
    m_printDispatcher.initPrinter();
    connect(&m_printDispatcher, &PrintDispatcher::rootRebuildRequested, this, &MyApp::rebuild);
    // A kitchen ticket or receipt that missed its printer is told on whatever screen shows.
    new PrintFailureNotice(m_printDispatcher, this);
}

QString MyApp::getScreen() const
{
    return chooseFirstScreen({m_session.isLoggedIn(), m_languageStore.currentLanguage().has_value(),
        m_session.hasCurrentStore(), m_session.isCheckIn()});
}

void MyApp::applyTheme()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // A new style for each theme, never the style sheet repolished over the style it already
    // wraps: in Qt that repolish crashed on a second start within one process.
    QApplication::setStyle(new AppStyle);
    const AppThemeData theme(AppThemeData::fontFamilyFor(m_languageStore.locale()));
    const AppColorScheme& scheme = AppColorScheme::of(m_themeStore.darkMode());
    QApplication::setPalette(theme.palette(scheme));
    QApplication::setFont(theme.font());
    application->setStyleSheet(theme.styleSheet(scheme));
    setLocale(QLocale(m_languageStore.locale()));
}

void MyApp::onConnectivityChanged(ConnectivityResult result)
{
    m_hasConnection = result != ConnectivityResult::None;
    rebuild();
    m_session.setHasConnection(m_hasConnection);
    if (m_hasConnection)
        detach(m_session.sendTempData());
}

void MyApp::rebuild()
{
    const QString first = getScreen();
    const QStringList& stack = m_navigator->routeStack();
    const bool sameRoot = !stack.isEmpty() && stack.first() == first;
    if (sameRoot && (first != FirstScreens::home || m_rootConnection == m_hasConnection))
        return;
    // The language chooser opens the login screen itself and then stores the language; the
    // screen it opened stays, with the chooser beneath it.
    if (!stack.isEmpty() && stack.last() == first && first != FirstScreens::home)
        return;
    m_rootConnection = m_hasConnection;
    m_navigator->replaceRoot(buildFirstScreen(first), first);
}

QWidget* MyApp::buildFirstScreen(const QString& name) const
{
    if (Routes::routes().contains(name))
        return Routes::build(name);
    // Built inside the navigator: a screen moved there afterwards would be styled a second time.
    if (name == FirstScreens::chooseLanguage)
        return new ChooseLanguageScreen(m_navigator);
    if (name == FirstScreens::home)
        return new HomeScreen(m_hasConnection, m_navigator);
    return new PendingScreen(name, m_navigator);
}
