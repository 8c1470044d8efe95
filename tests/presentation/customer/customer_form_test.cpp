/*
 * Drives the customer and supplier create and edit form end to end. Most tests sign in through the
 * fixture, set the store's current customer and action type, then push the form's route the way
 * the list does. They type and click by object name and then check two things: the widgets, and
 * the requests and records the fake back end kept. The cases cover the required name and length
 * limit, a repeated save while one is in flight, offline saving followed by a later push, picking
 * a picture, the form shown as a dialog, delete rules and confirmation, and recovering when the
 * answer to a create is lost.
 */
#include "presentation/context/current_context.h"
#include "presentation/customer/customer_fixture.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/screen_dialog.h"
#include "domain/entities/supplier.h"
#include "presentation/customer/customer_cu_screen.h"
#include "presentation/supplier/store/supplier_store.h"
#include "support/resetting_proxy.h"
#include "support/stores.h"

namespace {

// Searches all descendants of root for the first widget with this object name and returns null if
// there is none. This lets the dialog test click the dialog's own buttons instead of those of the
// screen underneath.
QWidget* visibleChild(QWidget* root, const char* name)
{
    return root->findChild<QWidget*>(QString::fromLatin1(name));
}

} // namespace

TEST_F(CustomerTest, NameIsRequiredOnlyWhenEmptyAndFieldsStopAt25Characters)
{
    signIn();
    showApp();
    openForm(newCustomer("v-1"), "create");
    EXPECT_EQ(screen()->findChild<AppBar*>()->title(), QStringLiteral("Create customer"));
    // Clears the requests logged while signing in and opening, so the later request checks count
    // only what this form sends.
    backend.clearRequests();

    click("saveButton");
    EXPECT_EQ(find<TextFieldWidget>("nameField")->errorText(),
        QStringLiteral("Customer name is required"));
    // A refused save sends no POST and keeps the form open.
    EXPECT_TRUE(requestsTo("POST", "/api/customers").empty());
    EXPECT_EQ(navigator()->currentRoute(), Routes::customerCu);

    // The typed text has 29 characters, and the field keeps only the first 25.
    type("phoneField", QStringLiteral("01234567890123456789012345678"));
    EXPECT_EQ(find<TextFieldWidget>("phoneField")->text().size(), 25);

    // Three spaces count as a name: the required check looks only for an empty field. The spaces
    // are then posted unchanged as the multipart "name" part.
    type("nameField", QStringLiteral("   "));
    click("saveButton");
    // A successful create pops the form back to the check-in route that was under it.
    ASSERT_TRUE(reaches(Routes::checkIn));
    const auto posted = requestsTo("POST", "/api/customers");
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_TRUE(posted.front().part("name"));
    EXPECT_EQ(posted.front().part("name")->content, "   ");
}

TEST_F(CustomerTest, ASaveAskedAgainWhileTheFirstIsOnItsWaySendsNothingMore)
{
    signIn();
    showApp();
    openForm(newCustomer("twice-1"), "create");
    type("nameField", QStringLiteral("Patient Pov"));
    // The gate holds every POST to this path at the fake back end until it is opened, so the first
    // save stays in flight.
    const int gate = backend.closeGate("POST", "/api/customers");
    backend.clearRequests();
    click("saveButton");
    // A waiting count of 1 means the first request has arrived and is being held.
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    EXPECT_FALSE(find<QWidget>("saveButton")->isEnabled());

    // Enter in the name field saves too: it must not send the customer a second time.
    QTest::keyClick(find<TextFieldWidget>("nameField")->lineEdit(), Qt::Key_Return);
    // Flushes pending events so that a second send, if one were made, would already be waiting at
    // the gate.
    test::processPending();
    EXPECT_EQ(backend.waitingAt(gate), 1);
    backend.openGate(gate);
    ASSERT_TRUE(reaches(Routes::checkIn));
    EXPECT_EQ(requestsTo("POST", "/api/customers").size(), 1u);
    // One POST and one stored record show that pressing Enter during the first save added nothing.
    EXPECT_EQ(backend.records(storeId, "customers").size(), 1u);
}

TEST_F(CustomerTest, OfflineCreateAndEditAreStoredThenPushedOnce)
{
    // Builds the graph with no back end address, so the save goes only to the local database as an
    // unsent row.
    startOffline();
    showApp();
    openForm(newCustomer("0b5a3c1e-1111-4c2d-8e9f-000000000001"), "create");
    type("nameField", QStringLiteral("Walk-in Vanna"));
    type("phoneField", QStringLiteral("011 222 333"));
    click("saveButton");
    ASSERT_TRUE(test::waitUntil([&] { return navigator()->currentRoute() != Routes::customerCu; }));
    ASSERT_EQ(unsent().size(), 1u);
    EXPECT_EQ(unsent().front()->syncType, QStringLiteral("create"));

    // Edited again before the back end has ever seen it: still one creation to send.
    openForm(unsent().front(), "update");
    EXPECT_EQ(find<TextFieldWidget>("nameField")->text(), QStringLiteral("Walk-in Vanna"));
    type("phoneField", QStringLiteral("099 888 777"));
    click("saveButton");
    ASSERT_TRUE(test::waitUntil([&] { return navigator()->currentRoute() != Routes::customerCu; }));
    ASSERT_EQ(unsent().size(), 1u);
    EXPECT_EQ(unsent().front()->phone, QStringLiteral("099 888 777"));
    EXPECT_EQ(unsent().front()->syncType, QStringLiteral("create"));

    // Destroys the window before the graph is rebuilt over the same folder, this time pointing at
    // the back end.
    window.reset();
    comeOnline();
    // The list is fetched twice. Exactly one send-temp POST then shows that the first fetch pushed
    // the queued row and the second did not push it again.
    test::await(customers().getCustomers(1));
    ASSERT_TRUE(settled());
    test::await(customers().getCustomers(1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(requestsTo("POST", "/api/customers/send-temp").size(), 1u);
    const auto onServer = backend.records(storeId, "customers");
    ASSERT_EQ(onServer.size(), 1u);
    EXPECT_EQ(onServer.front().value("phone", ""), "099 888 777");
    // After the push the local queue is empty and the list shows the server's single copy.
    EXPECT_TRUE(unsent().empty());
    EXPECT_EQ(shownNames(), QStringList {QStringLiteral("Walk-in Vanna")});
}

TEST_F(CustomerTest, APictureFromDiskIsCopiedIntoTheDocumentsFolderAndUploaded)
{
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(QStringLiteral("holiday.jpg"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(chosen, "JPG"));
    // The fake picker hands this path back when the form asks for an image.
    test::FakeImagePicker::next = chosen;

    signIn();
    showApp();
    openForm(newCustomer("p-1"), "create");
    // The photo button is hidden in this setup. The delete-image button appears only once the form
    // holds a picture.
    EXPECT_FALSE(find<QWidget>("takePhotoButton")->isVisible());
    EXPECT_FALSE(find<QWidget>("deleteImageButton")->isVisible());
    click("pickImageButton");
    ASSERT_TRUE(test::waitUntil([&] { return find<QWidget>("deleteImageButton")->isVisible(); }));
    type("nameField", QStringLiteral("Pictured Pich"));
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::checkIn));

    const std::optional<QString> kept = customers().customer()->avatarUpload;
    ASSERT_TRUE(kept);
    const QFileInfo copy(*kept);
    // Compares canonical paths, which resolves links, so the copy must sit directly in the
    // documents folder.
    EXPECT_EQ(copy.canonicalPath(), QFileInfo(picturesFolder()).canonicalFilePath());
    // The copy is renamed to digits with a .png ending and keeps the source's 40×30 size.
    EXPECT_TRUE(copy.fileName().contains(QRegularExpression(QStringLiteral("^[0-9]+\\.png$"))));
    EXPECT_EQ(QImage(*kept).size(), QSize(40, 30));
    const auto posted = requestsTo("POST", "/api/customers");
    ASSERT_EQ(posted.size(), 1u);
    const test::RecordedPart* avatar = posted.front().part("avatar");
    ASSERT_TRUE(avatar);
    QFile written(*kept);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The uploaded "avatar" part is byte for byte the copied file, not the original JPG.
    EXPECT_EQ(avatar->content, written.readAll().toStdString());
    // Removes the copy, since the documents folder lies outside any directory this test created.
    QFile::remove(*kept);
}

// A chosen file that is no picture is not taken: the form says so and keeps no picture.
TEST_F(CustomerTest, AFileThatIsNoPictureIsRefusedWithAMessage)
{
    QTemporaryDir elsewhere;
    // The .jpg name alone does not get a file accepted; its bytes are plain text.
    const QString chosen = elsewhere.filePath(QStringLiteral("notes.jpg"));
    QFile notes(chosen);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    test::FakeImagePicker::next = chosen;

    signIn();
    showApp();
    openForm(newCustomer("p-2"), "create");
    // The folder listing is taken before the pick, so an unchanged listing afterwards shows that
    // no copy was written.
    const QStringList before = QDir(picturesFolder()).entryList(QDir::Files);
    click("pickImageButton");
    EXPECT_TRUE(showsBanner(QStringLiteral("This file is not a picture that can be read")))
        << bannerText().toStdString();
    EXPECT_FALSE(find<QWidget>("deleteImageButton")->isVisible());
    EXPECT_EQ(QDir(picturesFolder()).entryList(QDir::Files), before);
}

TEST_F(CustomerTest, OverAScreenTheFormResolvesWithTheSavedCustomerOnceItHasGone)
{
    signIn();
    showApp();
    enum class Leave { save, back, escape };
    const struct {
        const char* uuid;
        Leave leave;
    } cases[] = {{"d-1", Leave::save}, {"d-2", Leave::back}, {"d-3", Leave::escape}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uuid);
        auto customer = newCustomer(c.uuid);
        customer->storeId = storeId;
        customers().setCustomer(customer);
        customers().setCustomerActionType(QStringLiteral("create"));
        backend.clearRequests();
        // Runs the form inside a ScreenDialog. The task resolves to the saved customer, or to
        // nothing when the form is left without saving.
        QCoro::Task<std::optional<Customer>> opened
            = ScreenDialog::run<Customer>(new CustomerCUScreen, screen());
        ScreenDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = window->findChild<ScreenDialog*>();
            return dialog && dialog->isVisible();
        }));
        auto* name = dialog->findChild<TextFieldWidget*>(QStringLiteral("nameField"));
        QTest::keyClicks(name->lineEdit(), QStringLiteral("Sale Srey"));
        if (c.leave == Leave::save)
            QTest::mouseClick(visibleChild(dialog, "saveButton"), Qt::LeftButton);
        else if (c.leave == Leave::back)
            QTest::mouseClick(visibleChild(dialog, "backButton"), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);

        const std::optional<Customer> received = test::await(std::move(opened));
        // The dialog must be destroyed by the time the awaiting code resumes. The route stays at
        // check-in because the dialog pushes no route.
        EXPECT_FALSE(window->findChild<ScreenDialog*>()) << "gone before the opener goes on";
        EXPECT_EQ(navigator()->currentRoute(), Routes::checkIn) << "the screen under it stays";
        if (c.leave != Leave::save) {
            EXPECT_FALSE(received);
            EXPECT_TRUE(requestsTo("POST", "/api/customers").empty());
            continue;
        }
        ASSERT_TRUE(received);
        EXPECT_EQ(received->name, QStringLiteral("Sale Srey"));
        // A saved result carries an id, so it is the back end's answer rather than the local
        // object.
        EXPECT_TRUE(received->id.has_value()) << "the back end's copy";
        EXPECT_EQ(requestsTo("POST", "/api/customers").size(), 1u);
    }
}

TEST_F(CustomerTest, DeleteIsOfferedByPermissionAndCreatorAndAsksFirst)
{
    signIn();
    showApp();
    // The signed-in user's id, or 0 if there is none. It is used as the creator in the cases
    // below.
    const qint64 me = locator.get<CurrentContext>().user()->id.value_or(0);
    struct Case {
        const char* mode;
        const char* role;
        QStringList permissions;
        qint64 createdBy;
        bool offered;
    };
    // The cases expect the delete button in update mode only. It needs the delete permission, and
    // either the owner role or a customer created by the current user. Owner rights without
    // delete_customer hide it.
    const Case cases[] = {
        {"create", "owner", test::allPermissions(), me, false},
        {"update", "owner", test::allPermissions(), 999, true},
        {"update", "sale", test::names({"delete_customer"}), me, true},
        {"update", "sale", test::names({"delete_customer"}), 999, false},
        {"update", "owner", test::names({"update_customer"}), me, false},
    };
    for (const Case& c : cases) {
        const auto withRole = [&](StoreModel& store) {
            store.role = std::make_shared<StoreRole>();
            store.role->name = QString::fromLatin1(c.role);
        };
        // Re-enters the store with this case's permissions, and the adjust hook sets the role
        // name.
        test::enterStore("mart", c.permissions, {.id = storeId, .adjust = withRole});
        auto customer = newCustomer("x-1");
        customer->userId = c.createdBy;
        openForm(customer, c.mode);
        EXPECT_EQ(find<QWidget>("deleteButton")->isVisible(), c.offered) << c.mode << c.role;
        // Pops the form so the next case opens it fresh.
        navigator()->pop();
    }

    // A refused confirmation sends nothing; a confirmed one deletes and closes.
    const qint64 id = backend.add(storeId, "customers", Json {{"name", "Leaving Lim"}});
    auto leaving = newCustomer("l-1");
    leaving->id = id;
    leaving->userId = me;
    test::enterStore("mart", test::allPermissions(), {.id = storeId});
    openForm(leaving, "update");
    // The refusal comes first and leaves the form open, so the second pass can click delete again
    // and confirm.
    for (const bool confirm : {false, true}) {
        click("deleteButton");
        ConfirmDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = window->findChild<ConfirmDialog*>();
            return dialog && dialog->isVisible();
        }));
        EXPECT_EQ(dialog->titleText(), QStringLiteral("Are you sure?"));
        QTest::mouseClick(
            confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        if (!confirm) {
            ASSERT_TRUE(test::waitUntil([&] { return !window->findChild<ConfirmDialog*>(); }));
            EXPECT_TRUE(requestsTo("DELETE", "/api/customers/" + std::to_string(id)).empty());
        }
    }
    // The confirmed delete closes the form and removes the record on the back end.
    ASSERT_TRUE(reaches(Routes::checkIn));
    EXPECT_EQ(requestsTo("DELETE", "/api/customers/" + std::to_string(id)).size(), 1u);
    EXPECT_TRUE(backend.records(storeId, "customers").empty());
}

// A create whose answer is lost: the form finds the customer the back end stored by its uuid,
// so the save the banner invites changes that customer instead of making a second one.
TEST_F(CustomerTest, ACreateWhoseAnswerIsLostIsNotMadeTwice)
{
    // The proxy forwards requests to the back end. loseAnswers then drops the answer to the next
    // matching request after the back end has already handled it.
    test::ResettingProxy proxy(backend.port());
    usePicker();
    graph.build({proxy.baseUrl(), QStringLiteral("en")});
    ASSERT_TRUE(test::await(users().login(ownerEmail, ownerPassword)).ok());
    chooseStore();
    showApp();
    openForm(newCustomer("lost-answer-1"), "create");
    type("nameField", QStringLiteral("Lucky Leakhena"));
    proxy.loseAnswers(1, "POST", "/api/customers");
    click("saveButton");
    ASSERT_TRUE(test::waitUntil(
        [] { return customers().customerActionType() == QStringLiteral("update"); }));
    EXPECT_EQ(navigator()->currentRoute(), Routes::customerCu) << "the outcome was unknown";
    ASSERT_EQ(backend.records(storeId, "customers").size(), 1u);

    type("phoneField", QStringLiteral("012 000 111"));
    click("saveButton");
    ASSERT_TRUE(test::waitUntil([&] { return navigator()->currentRoute() != Routes::customerCu; }));
    const auto stored = backend.records(storeId, "customers");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().value("name", std::string()), "Lucky Leakhena");
    EXPECT_EQ(stored.front().value("phone", std::string()), "012 000 111");
    // Still one POST, so the second save changed the existing record instead of creating another.
    EXPECT_EQ(requestsTo("POST", "/api/customers").size(), 1u);
}

// The back end keeps no uuid on suppliers: the lost create is found by the typed name and phone
// (a namesake with another phone is someone else), and the next save changes it.
TEST_F(CustomerTest, ASupplierCreateWhoseAnswerIsLostIsNotMadeTwice)
{
    // A namesake with a different phone already exists, so matching by name alone would pick the
    // wrong supplier.
    backend.add(storeId, "suppliers", Json {{"name", "Mekong Beverages"}, {"phone", "023 999"}});
    test::ResettingProxy proxy(backend.port());
    usePicker();
    graph.build({proxy.baseUrl(), QStringLiteral("en")});
    ASSERT_TRUE(test::await(users().login(ownerEmail, ownerPassword)).ok());
    chooseStore();
    showApp();
    auto& suppliers = locator.get<SupplierStore>();
    auto supplier = std::make_shared<Supplier>();
    supplier->storeId = storeId;
    suppliers.setSupplier(supplier);
    suppliers.setSupplierActionType(QStringLiteral("create"));
    navigator()->push(Routes::supplierCu);
    ASSERT_TRUE(reaches(Routes::supplierCu));
    type("nameField", QStringLiteral("Mekong Beverages"));
    type("phoneField", QStringLiteral("023 222 000"));
    proxy.loseAnswers(1, "POST", "/api/suppliers");
    click("saveButton");
    ASSERT_TRUE(test::waitUntil(
        [&] { return suppliers.supplierActionType() == QStringLiteral("update"); }));
    EXPECT_EQ(screen()->findChild<AppBar*>()->title(), QStringLiteral("Edit supplier"));
    const auto stored = backend.records(storeId, "suppliers");
    // The new supplier is the last record, and it has no uuid.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored.back().contains("uuid"));
    // The form adopted the id of the new record, not the namesake's.
    EXPECT_EQ(supplier->id, stored.back().value("id", qint64(0)));

    type("nameField", QStringLiteral("Mekong Beverages Ltd"));
    click("saveButton");
    ASSERT_TRUE(test::waitUntil([&] { return navigator()->currentRoute() != Routes::supplierCu; }));
    const auto after = backend.records(storeId, "suppliers");
    ASSERT_EQ(after.size(), 2u);
    // The namesake is untouched and only the matched supplier was renamed.
    EXPECT_EQ(after.front().value("name", std::string()), "Mekong Beverages");
    EXPECT_EQ(after.back().value("name", std::string()), "Mekong Beverages Ltd");
    EXPECT_EQ(requestsTo("POST", "/api/suppliers").size(), 1u);
}
