#include "app/app_entry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "app/my_app.h"
#include "app/restart_widget.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/http/api_exception.h"
#include "core/http/loading_indicator.h"
#include "core/local_db/local_database_client.h"
#include "core/widgets/loading_overlay.h"
#include "di/configure_dependencies.h"

namespace {

QCoro::Task<void> runApplication(QPointer<QMainWindow> window)
{
    try {
        co_await configureDependencies();
    } catch (...) {
        qCritical().noquote() << "start-up failed:" << exceptionText(std::current_exception());
        QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
        co_return;
    }

    auto* crashReports = new CrashReportClient({QUrl(QString::fromUtf8(POS_CRASH_REPORT_URL)), 1.0,
                                                   QString::fromUtf8(POS_VERSION), beforeSend},
        QCoreApplication::instance());
    if (crashReports->isEnabled())
        crashReports->installAsUnhandledErrorHandler();

    if (!window)
        co_return;
    // Before the screens, so that the requests of the first one already show it.
    installLoadingOverlay(*window);
    window->setCentralWidget(new RestartWidget([] { return new MyApp; }));
}

} // namespace

void startApplication(QMainWindow& window)
{
    detach(runApplication(&window));
}

LoadingOverlay* installLoadingOverlay(QMainWindow& window)
{
    auto* overlay = new LoadingOverlay(&window);
    locator.get<LoadingIndicatorRelay>().attach(overlay);
    return overlay;
}

void waitForLocalDatabase()
{
    if (!locator.isRegistered<LocalDatabaseClient>())
        return;
    LocalDatabase& database = locator.get<LocalDatabaseClient>().database();
    const DbFilter any = DbFilter::custom([](const Json&) { return true; });
    for (const char* collection : {"products", "customers", "orders"})
        database.count(collection, any);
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
