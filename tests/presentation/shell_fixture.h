/*
 * Fixture for tests of the root view. buildGraph builds the program's graph for a chosen base URL,
 * language and theme, and registers a FakeSession, whose flags the test sets, as the AppSession.
 * showApp then opens a main window whose RestartWidget creates MyApp, so the graph must be built
 * first. navigator and app reach the current MyApp through the restart widget's child, which is
 * replaced after a restart.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QMainWindow>

#include "app/my_app.h"
#include "app/restart_widget.h"
#include "core/di/service_locator.h"
#include "core/widgets/navigator.h"
#include "presentation/app_graph.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/theme_store.h"
#include "support/fake_device/fake_connectivity.h"
#include "support/fake_session.h"

// A main window running the real root view over the program's graph in a temporary folder,
// with a connectivity stream the test drives and a session whose flags the test sets.
class ShellTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        window.reset();
        AppGraph::tearDown();
    }

    void buildGraph(std::optional<QString> language = QStringLiteral("en"), bool dark = false,
        const QString& baseUrl = test::FakeBackend::closedBaseUrl())
    {
        // The old window goes before the graph is rebuilt, so a second buildGraph never leaves a
        // root view built on the previous graph.
        window.reset();
        graph.build({baseUrl, language, dark, false});
        connectivity = &graph.connectivity();
        auto fakeSession = std::make_unique<FakeSession>();
        session = fakeSession.get();
        locator.registerSingleton<AppSession>(std::move(fakeSession));
    }

    void showApp()
    {
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 720);
        restart = new RestartWidget([](QWidget* parent) { return new MyApp(parent); });
        window->setCentralWidget(restart);
        window->show();
    }

    MyApp* app() const { return qobject_cast<MyApp*>(restart->child()); }
    Navigator* navigator() const { return app()->navigator(); }

    AppGraph graph;
    std::unique_ptr<QMainWindow> window;
    RestartWidget* restart = nullptr;
    FakeConnectivity* connectivity = nullptr;
    FakeSession* session = nullptr;
};
