#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include "app/my_app.h"
#include "app/restart_widget.h"
#include "core/widgets/navigator.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/app_graph.h"
#include "presentation/store/store/store_store.h"
#include "support/fake_backend/fake_backend.h"
#include "support/settle.h"
#include "support/store_rows.h"
#include "utils/widgets/notification_banner.h"

// The program as a user meets it: the real graph and root view in a main window, against the
// fake back end on loopback. The back end holds one store, its owner and a sale clerk.
class SessionTest : public ::testing::Test {
protected:
    static inline const QString ownerEmail = QStringLiteral("owner@shop.test");
    static inline const QString ownerPassword = QStringLiteral("secret123");
    static inline const QString clerkPhone = QStringLiteral("012345678");
    static inline const QString clerkPassword = QStringLiteral("clerk-pass");

    void SetUp() override
    {
        ownerId = backend.addUser(
            {{"name", "Dara Owner"}, {"email", ownerEmail.toStdString()}, {"status", 1}},
            ownerPassword.toStdString());
        clerkId = backend.addUser(
            {{"name", "Sokha Clerk"}, {"phone", clerkPhone.toStdString()}, {"status", 1}},
            clerkPassword.toStdString());
        storeId = backend.addStore({{"name", "Corner Mart"}, {"store_type", "mart"}}, ownerId);
        backend.addMember(storeId, clerkId, "sale");
    }

    void TearDown() override
    {
        window.reset();
        AppGraph::tearDown();
    }

    void build(std::optional<QString> language = QStringLiteral("en"))
    {
        graph.build({backend.baseUrl(), language});
    }

    void showApp()
    {
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 720);
        restart = new RestartWidget([](QWidget* parent) { return new MyApp(parent); });
        window->setCentralWidget(restart);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    // The user signs in on the sign-in screen and taps the store on the store list; returns on
    // the store's home screen. Builds the program and opens its window first where the test
    // has not. To enter a store without the screens (with chosen permissions), see
    // test::enterStore (support/enter_store.h).
    void signInAndEnter(qint64 store, const QString& identifier = ownerEmail,
        const QString& password = ownerPassword)
    {
        if (!locator.isRegistered<StoreStore>())
            build();
        if (!window)
            showApp();
        type("identifierField", identifier);
        type("passwordField", password);
        click("loginButton");
        ASSERT_TRUE(reaches(Routes::storeList));
        ASSERT_TRUE(test::waitUntil([&] {
            return !locator.get<StoreStore>().loading()
                && test::storeAction(screen(), store, "login");
        }));
        QSignalSpy restarted(restart, &RestartWidget::restarted);
        ASSERT_TRUE(test::clickStoreAction(screen(), store, "login"));
        ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));
        ASSERT_TRUE(reaches(QStringLiteral("/home")));
    }

    Navigator* navigator() const { return qobject_cast<MyApp*>(restart->child())->navigator(); }
    QWidget* screen() const { return navigator()->currentWidget(); }
    // The route is on top and its screen on show: a tree rebuilt by a restart is shown from the
    // event loop, after its first screen is already current.
    bool reaches(const QString& route)
    {
        return test::waitUntil(
            [&] { return navigator()->currentRoute() == route && screen()->isVisible(); });
    }

    template <class T = QWidget> T* find(const char* name) const
    {
        T* widget = screen()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    void type(const char* field, const QString& text)
    {
        QLineEdit* edit = find<TextFieldWidget>(field)->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void click(const char* button) { QTest::mouseClick(find<QWidget>(button), Qt::LeftButton); }

    // Whether the window comes to show a banner with this message.
    bool showsBanner(const QString& message)
    {
        return test::waitUntil([&] {
            NotificationBanner* banner = NotificationBanner::current(window.get());
            return banner && banner->message() == message;
        });
    }
    QString bannerText() const
    {
        NotificationBanner* banner = NotificationBanner::current(window.get());
        return banner ? banner->message() : QString();
    }

    // For checks that something does not happen: runs what the last action queued and waits
    // until the back end has answered every request it received (never a fixed time).
    void settle() { ASSERT_TRUE(test::settle(backend)); }

    std::vector<test::RecordedRequest> requestsTo(
        const std::string& method, const std::string& path) const
    {
        std::vector<test::RecordedRequest> found;
        for (const auto& request : backend.requests()) {
            if (request.method == method && request.path == path)
                found.push_back(request);
        }
        return found;
    }

    // Declared first: the graph's HTTP client must be gone before the server stops.
    test::FakeBackend backend;
    AppGraph graph;
    std::unique_ptr<QMainWindow> window;
    RestartWidget* restart = nullptr;
    qint64 ownerId = 0;
    qint64 clerkId = 0;
    qint64 storeId = 0;
};
