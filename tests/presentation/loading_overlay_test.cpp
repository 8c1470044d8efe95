#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/app_entry.h"
#include "core/http/api_client.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/loading_overlay.h"
#include "presentation/app_graph.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"

namespace {

using namespace std::chrono_literals;

TEST(LoadingOverlayTest, CountsOverlappingShowsAndNeverGoesBelowHidden)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    auto* overlay = new LoadingOverlay(&host);

    overlay->hide(); // an answer to a request that showed nothing
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->pending(), 0);

    overlay->show();
    overlay->show();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), host.rect());
    overlay->hide();
    EXPECT_TRUE(overlay->isVisible()) << "one request is still running";
    overlay->hide();
    EXPECT_FALSE(overlay->isVisible());

    overlay->hide();
    overlay->show();
    EXPECT_TRUE(overlay->isVisible()) << "a stray hide must not swallow the next show";
    host.resize(640, 480);
    EXPECT_EQ(overlay->geometry(), host.rect());
}

// Closing the program while a dialog is open over a running request: the window goes with the
// dialog and the spinner lying on it, without handing the spinner back to the dying window.
TEST(LoadingOverlayTest, AWindowClosedWithTheSpinnerOnAnOpenDialogGoesCleanly)
{
    auto* window = new QMainWindow;
    window->resize(800, 600);
    auto* overlay = new LoadingOverlay(window);
    auto* page = new QPushButton(QStringLiteral("Pay"));
    window->setCentralWidget(page);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* dialog = new ConfirmDialog(new QWidget, QStringLiteral("Variant"), std::nullopt, page);
    QCoro::Task<bool> asked = dialog->ask();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    overlay->show();
    ASSERT_EQ(overlay->parentWidget(), dialog) << "the spinner is seen over the open dialog";

    QPointer<QWidget> dialogLeft(dialog);
    QPointer<QWidget> overlayLeft(overlay);
    delete window;
    EXPECT_FALSE(dialogLeft);
    EXPECT_FALSE(overlayLeft) << "the spinner goes with its window";
}

// The program's own client and interceptors against the fake back end, with the overlay
// installed over a window whose content is one big button.
class LoadingOverlayWindowTest : public testing::Test {
protected:
    LoadingOverlayWindowTest()
    {
        backend.setRequireAuth(false);
        graph.build({backend.baseUrl(), QStringLiteral("en"), false, false});
        window.resize(800, 600);
        overlay = installLoadingOverlay(window);
        button = new QPushButton(QStringLiteral("Pay"));
        window.setCentralWidget(button);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QCoro::Task<ApiResponse> get(const char* path)
    {
        ApiClient& client = locator.get<ApiClient>();
        return client.get(client.url(QString::fromLatin1(path)));
    }

    static void answered(QCoro::Task<ApiResponse> task)
    {
        try {
            test::await(std::move(task));
        } catch (const ApiException&) {
            // A failure hides the overlay as an answer does.
        }
    }

    // Declared first: it stops after the client of the graph is gone.
    test::FakeBackend backend;
    AppGraph graph;
    QMainWindow window;
    LoadingOverlay* overlay = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(LoadingOverlayWindowTest, RequestsShowItUntilTheLastAnswerAndClicksGoThrough)
{
    backend.setFailure({test::Failure::Kind::Delay, {}, 500ms, "/products", 1});
    QCoro::Task<ApiResponse> slow = get("/products");
    ASSERT_TRUE(test::waitUntil([&] { return overlay->isVisible(); }));
    const QPoint centre = window.rect().center();
    EXPECT_TRUE(overlay->geometry().contains(centre));
    EXPECT_GT(window.children().indexOf(overlay), window.children().indexOf(button))
        << "the overlay is stacked above the content";

    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicked.count(), 1) << "the click under the spinner reaches the screen";

    // A quiet read and a failing request answer while the slow one runs: it stays up.
    EXPECT_EQ(test::await(get("/users")).statusCode, 200);
    backend.setFailure({test::Failure::Kind::ServerError, {}, 0ms, "/categories", 1});
    answered(get("/categories"));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->pending(), 1);

    answered(std::move(slow));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->pending(), 0);
}

} // namespace
