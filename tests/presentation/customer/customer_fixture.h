#pragma once

#include "presentation/session_fixture.h"

#include <QSignalSpy>

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QStandardPaths>

#include "core/di/dependency_options.h"
#include "core/widgets/routes.h"
#include "data/local/customer_data_source.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "support/enter_store.h"
#include "support/fake_device/fake_image_picker.h"

// The owner of "Corner Mart" signed in with the store chosen, the customer store over the fake
// back end and a local database in a temporary folder.
class CustomerTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        test::FakeImagePicker::reset();
    }

    static void usePicker()
    {
        dependencyOptions().imagePicker = [] { return std::make_unique<test::FakeImagePicker>(); };
    }

    void signIn()
    {
        usePicker();
        build();
        ASSERT_TRUE(test::await(users().login(ownerEmail, ownerPassword)).ok());
        chooseStore();
    }

    // Without a back end: the store is the one the back end describes, kept locally.
    void startOffline()
    {
        usePicker();
        graph.build({});
        chooseStore();
    }

    // The program started again over the same folder, this time reaching the back end.
    void comeOnline()
    {
        backend.setRequireAuth(false);
        usePicker();
        graph.rebuild(backend.baseUrl());
    }

    void chooseStore()
    {
        auto store = std::make_shared<StoreModel>(StoreModel::fromJson(*backend.store(storeId)));
        ASSERT_TRUE(test::await(locator.get<StoreStore>().saveLocalStore(store)));
    }

    static CustomerStore& customers() { return locator.get<CustomerStore>(); }
    static UserStore& users() { return locator.get<UserStore>(); }

    static QStringList shownNames()
    {
        QStringList names;
        const auto& response = customers().customersResponse();
        if (response && response->data)
            for (const auto& c : *response->data)
                names << c->name.value_or(QString());
        return names;
    }
    static bool settled()
    {
        return test::waitUntil([] { return !customers().loading(); });
    }
    static std::vector<std::shared_ptr<Customer>> unsent()
    {
        return test::await(locator.get<CustomerDataSource>().getTempCustomersFromDb());
    }

    // Opens the form by route for this customer and mode, as the list does.
    void openForm(std::shared_ptr<Customer> customer, const char* mode)
    {
        customers().setCustomer(std::move(customer));
        customers().setCustomerActionType(QString::fromLatin1(mode));
        navigator()->push(Routes::customerCu);
        ASSERT_TRUE(reaches(Routes::customerCu));
    }

    static std::shared_ptr<Customer> newCustomer(const char* uuid)
    {
        auto customer = std::make_shared<Customer>();
        customer->uuid = QString::fromLatin1(uuid);
        return customer;
    }

    static QString picturesFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
};
