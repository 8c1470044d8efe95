#include "app/app_entry.h"

#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>

#include "app/my_app.h"
#include "app/restart_widget.h"
#include "build_settings.h"
#include "core/async/detach.h"
#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/http/api_exception.h"
#include "core/http/loading_indicator.h"
#include "core/i18n/app_localizations.h"
#include "core/local_db/local_database.h"
#include "core/local_db/local_database_client.h"
#include "core/local_db/local_database_error.h"
#include "core/modules/network_services.h"
#include "core/widgets/loading_overlay.h"
#include "data/preferences/preference_store.h"
#include "data/preferences/shared_preference_helper.h"
#include "di/configure_dependencies.h"
#include "platform/connectivity.h"

namespace {

// Runs `work` once the window has painted for the first time with its content, after that
// whole paint pass: work that the first screen does not need waits for it.
class AfterFirstPaint final : public QObject {
public:
    static void install(QMainWindow& window, std::function<void()> work)
    {
        qApp->installEventFilter(new AfterFirstPaint(window, std::move(work)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_done || !m_window.centralWidget())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &m_window)
            return false;
        m_done = true;
        qApp->removeEventFilter(this);
        // Two turns of the event loop: the first ends the paint pass, the second lets what was
        // queued for its end (the window's flush, anything else waiting on the first paint)
        // run before this work.
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] {
                m_work();
                deleteLater();
            });
        });
        return false;
    }

private:
    AfterFirstPaint(QMainWindow& window, std::function<void()> work)
        : QObject(&window), m_window(window), m_work(std::move(work))
    { }

    QMainWindow& m_window;
    std::function<void()> m_work;
    bool m_done = false;
};

// The start fails before the language store exists: the stored language, when the preferences
// could be read, else the system's, else English.
void installStartLanguage()
{
    QString code;
    if (locator.isRegistered<PreferenceStore>()) {
        code = locator.get<PreferenceStore>()
                   .getString(QString::fromLatin1(SharedPreferenceHelper::currentLanguageKey))
                   .value_or(QString());
    }
    if (code.isEmpty())
        code = QLocale::system().name().section(u'_', 0, 0);
    if (!AppLocalizations::isSupported(QLocale(code)))
        code = QStringLiteral("en");
    auto table = std::make_shared<AppLocalizations>(QLocale(code));
    try {
        table->load();
        AppLocalizations::install(std::move(table));
    } catch (const std::exception&) {
        // The keys are shown as they are.
    }
}

// The opening kept the readable records of a damaged database file and a copy of the file: the
// cashier hears of it once, at the start that found it, with where the copy is.
void tellOfDamagedData(QMainWindow& window)
{
    const std::optional<QString> copy = locator.get<LocalDatabaseClient>().database().damagedCopy();
    if (!copy)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, translate("local_data_damaged_title"),
        translate("local_data_damaged", {{QStringLiteral("copy"), *copy}}), QMessageBox::Ok,
        &window);
    box->setObjectName(QStringLiteral("damagedDataBox"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QCoro::Task<void> runApplication(QPointer<QMainWindow> window)
{
    // Requests made before the first paint (the chosen store is asked for while the stores are
    // built) wait for it, so that Qt Network loads after it. A window that never paints lets
    // them go after a second.
    holdNetworkModule();
    QTimer::singleShot(1000, QCoreApplication::instance(), [] { allowNetworkModule(); });
    std::exception_ptr failure;
    try {
        co_await configureDependencies();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        allowNetworkModule();
        qCritical().noquote() << "start-up failed:" << exceptionText(failure);
        showStartFailure(window, failure);
        co_return;
    }

    auto* crashReports = new CrashReportClient({QUrl(QString::fromUtf8(POS_CRASH_REPORT_URL)), 1.0,
                                                   QString::fromUtf8(POS_VERSION), beforeSend},
        QCoreApplication::instance());
    if (crashReports->isEnabled())
        crashReports->installAsUnhandledErrorHandler();

    if (!window) {
        allowNetworkModule();
        co_return;
    }
    // Before the screens, so that the requests of the first one already show it.
    installLoadingOverlay(*window);
    window->setCentralWidget(
        new RestartWidget([](QWidget* parent) { return new MyApp(parent); }, window));
    // The network module (Qt Network) and watching the network load system libraries that the
    // first screen does not need: it assumes the network present, and the requests it makes
    // before wait for the module until then. The module loads on a thread of its own, so the
    // screen opened next (the sale screen, from its local records) can be used meanwhile; its
    // requests go once the module is there.
    AfterFirstPaint::install(*window, [] {
        loadNetworkModuleInBackground(QCoreApplication::instance(), [] {
            networkServices();
            if (locator.isRegistered<Connectivity>())
                locator.get<Connectivity>().start();
        });
    });

    // The local database is locked and read while the first screen comes up (no first screen
    // needs a record); one that another instance holds, or that cannot be read, still ends the
    // start. Until then, a call that needs it waits for it. Its thread goes on building what the
    // sale screen reads after that; a program that ends meanwhile lets it end first, as the
    // database itself is never destroyed.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] {
        if (!locator.isRegistered<LocalDatabaseClient>())
            return;
        try {
            locator.get<LocalDatabaseClient>().database().waitUntilOpen();
        } catch (...) {
            // Told when the opening failed.
        }
    });
    try {
        QCoro::Task<void> opened = locator.get<LocalDatabaseClient>().opened();
        co_await std::move(opened);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!window)
        co_return;
    if (!failure) {
        tellOfDamagedData(*window);
        co_return;
    }
    qCritical().noquote() << "start-up failed:" << exceptionText(failure);
    delete window->takeCentralWidget();
    showStartFailure(window, failure);
}

} // namespace

void startApplication(QMainWindow& window)
{
    // Qt's own cache of drawn style parts, kept small. Fusion keeps a picture of each scroll bar
    // it draws under a key that holds the bar's palette, and under the application's style sheet
    // every new scroll area brings a palette of its own: each receipt and payment dialog of a
    // sale leaves pictures that no widget asks for again. At Qt's default cap (10 MB) they
    // would pile up through several thousand sales; this cap holds what the open screens draw.
    constexpr int stylePicturesKb = 512;
    QPixmapCache::setCacheLimit(stylePicturesKb);
    detach(runApplication(&window));
}

QString startFailureText(std::exception_ptr failure)
{
    installStartLanguage();
    try {
        std::rethrow_exception(failure);
    } catch (const LocalDatabaseError& error) {
        const QString folder
            = dependencyOptions().databaseFolder.value_or(LocalDatabaseClient::defaultFolder());
        if (error.kind() == LocalDatabaseError::Kind::Locked) {
            const QString lockFile = QDir::toNativeSeparators(
                QDir(folder).filePath(QString::fromLatin1(LocalDatabase::lockFileName)));
            return translate("app_already_running", {{QStringLiteral("file"), lockFile}});
        }
        if (error.kind() == LocalDatabaseError::Kind::Unwritable)
            return translate("documents_folder_read_only",
                {{QStringLiteral("folder"), QDir::toNativeSeparators(folder)}});
        return translate("documents_folder_unusable", {{QStringLiteral("folder"), folder}});
    } catch (...) { }
    return translate("start_failed", {{QStringLiteral("reason"), exceptionText(failure)}});
}

QMessageBox* showStartFailure(QWidget* parent, std::exception_ptr failure)
{
    auto* box = new QMessageBox(QMessageBox::Critical, translate("cannot_start"),
        startFailureText(failure), QMessageBox::Close, parent);
    box->setObjectName(QStringLiteral("startFailureBox"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The program ends once the message has been read.
    QObject::connect(box, &QMessageBox::finished, QCoreApplication::instance(),
        [] { QCoreApplication::exit(1); });
    box->open();
    return box;
}

LoadingOverlay* installLoadingOverlay(QMainWindow& window)
{
    auto* overlay = new LoadingOverlay(&window);
    locator.get<LoadingIndicatorRelay>().attach(overlay);
    return overlay;
}

std::optional<CrashEvent> beforeSend(CrashEvent event)
{
    try {
        if (event.throwable)
            std::rethrow_exception(event.throwable);
    } catch (const ApiException& failure) {
        const int status = failure.statusCode();
        if (failure.response() && status >= 400 && status < 500)
            return std::nullopt;
    } catch (...) { }
    return event;
}
