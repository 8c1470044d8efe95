#include <gtest/gtest.h>

#include <QEvent>
#include <QMainWindow>
#include <QTemporaryDir>

#include "app/app_entry.h"
#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/local_db/local_database_client.h"
#include "data/preferences/preference_store.h"
#include "fake_backend/fake_backend.h"
#include "platform/secret_store.h"
#include "support/await.h"
#include "support/fake_device/fake_connectivity.h"

namespace {

// Notes whether the window had painted its content by the time the network watch started.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QMainWindow& window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == &m_window
            && m_window.centralWidget())
            painted = true;
        return false;
    }

private:
    QMainWindow& m_window;
};

} // namespace

// A first start (empty documents folder): the first screen asks the back end for nothing, and
// the network is watched only once that screen has been painted, once.
TEST(AppStartTest, AnEmptyFolderStartsNoRequestAndWatchesTheNetworkAfterThePaint)
{
    test::FakeBackend backend;
    QTemporaryDir dir;
    DependencyOptions& options = dependencyOptions();
    options.preferencesFile = dir.filePath(QStringLiteral("preferences.json"));
    options.databaseFolder = dir.filePath(QStringLiteral("documents"));
    options.baseUrl = backend.baseUrl();
    options.secretStore = [] { return std::make_unique<MemorySecretStore>(); };
    int starts = 0;
    bool paintedAtStart = false;
    QMainWindow window;
    PaintWatch watch(window);
    options.connectivity = [&] {
        auto connectivity = std::make_unique<FakeConnectivity>();
        QObject::connect(connectivity.get(), &FakeConnectivity::started, [&] {
            ++starts;
            paintedAtStart = watch.painted;
        });
        return connectivity;
    };

    window.resize(800, 600);
    window.show();
    startApplication(window);
    ASSERT_TRUE(test::waitUntil([&] { return starts > 0; }));
    EXPECT_TRUE(paintedAtStart);
    // Once the start has finished: later paints start nothing more, and no request has gone out.
    test::await(locator.get<LocalDatabaseClient>().opened());
    window.repaint();
    test::processPending();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(backend.requests().empty()) << backend.requests().front().path;

    delete window.takeCentralWidget();
    locator.reset();
    dependencyOptions() = {};
}
