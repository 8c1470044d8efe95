#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QTest>

#include "core/widgets/text_field_widget.h"
#include "data/preferences/shared_preference_helper.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/app_graph.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "support/enter_store.h"
#include "support/stores.h"

// The program's object graph against the fake back end, signed in as the owner of one mart
// with every permission, for screens built the way their route builds them.
class CatalogueScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ownerId = backend.addUser(
            Json {{"name", "Dara Owner"}, {"email", "owner@shop.test"}}, "secret-pass");
        storeId = backend.addStore(Json {{"name", "Corner Mart"}, {"store_type", "mart"}}, ownerId);
        graph.build({startOffline() ? test::FakeBackend::closedBaseUrl() : backend.baseUrl()});
        auto& preferences = locator.get<SharedPreferenceHelper>();
        test::await(preferences.saveAuthToken(QString::fromStdString(backend.issueToken(ownerId))));
        test::enterStore(
            "mart", test::allPermissions(), {.id = storeId, .name = QStringLiteral("Corner Mart")});
        auto owner = std::make_shared<User>();
        owner->id = ownerId;
        owner->name = QStringLiteral("Dara Owner");
        locator.get<UserStore>().setAuthUser(owner);
    }

    void TearDown() override { AppGraph::tearDown(); }

    // Whether the program starts with no back end to reach.
    virtual bool startOffline() const { return false; }

    template <class T = QWidget> static T* child(QWidget* in, const char* name)
    {
        T* widget = in->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    static void type(QWidget* in, const char* field, const QString& text)
    {
        QLineEdit* edit = child<TextFieldWidget>(in, field)->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static void click(QWidget* in, const char* button)
    {
        QTest::mouseClick(child<QWidget>(in, button), Qt::LeftButton);
    }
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
    qint64 ownerId = 0;
    qint64 storeId = 0;
};
