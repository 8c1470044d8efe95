/*
 * Drives the employee screens for members of different roles in one store. It covers the list
 * opened from a home tile, the form that adds a member or changes a member's role, the
 * confirmation before removing a member, and the create or edit form for a staff account. Before
 * each test the fixture adds users and memberships to the fake back end. Its helpers find rows in
 * the list model, click cells, pick roles and read the last role request. Tests check refusal
 * banners, which roles each person may give, and the exact bodies sent to the back end.
 */
#include "presentation/account/admin_fixture.h"

#include <QComboBox>
#include <QLabel>

#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"

// "Corner Mart" with a member of every role below its owner, and a person who is no member yet.
class EmployeeScreensTest : public AdminSessionTest {
protected:
    static inline const QString managerEmail = QStringLiteral("manager@shop.test");
    static inline const QString managerPassword = QStringLiteral("manager-pass");
    // These ids must match the ids the fake back end gives these roles, because sent bodies are
    // compared with them.
    static constexpr qint64 managerRoleId = 3;
    static constexpr qint64 saleRoleId = 4;
    static constexpr qint64 chefRoleId = 5;

    void SetUp() override
    {
        // The base set-up comes first; the users and memberships below are added on top of it.
        AdminSessionTest::SetUp();
        adminId = backend.addUser(
            {{"name", "Ana Admin"}, {"email", "admin@shop.test"}, {"status", 1}}, "admin-pass");
        managerId = backend.addUser(
            {{"name", "Vanna Manager"}, {"email", managerEmail.toStdString()}, {"status", 1}},
            managerPassword.toStdString());
        chefId = backend.addUser(
            {{"name", "Dara Chef"}, {"phone", "097000111"}, {"status", 1}}, "chef-pass");
        // New Person gets no membership, so the add form can invite an account that exists outside
        // the store.
        backend.addUser(
            {{"name", "New Person"}, {"email", "new@shop.test"}, {"status", 1}}, "new-pass");
        backend.addMember(storeId, adminId, "admin");
        backend.addMember(storeId, managerId, "manager");
        backend.addMember(storeId, chefId, "chef");
    }

    // Signs in and opens the employee list from its home tile.
    void openList(const QString& email, const QString& password)
    {
        ASSERT_NO_FATAL_FAILURE(signIn(email, password));
        click("homeTile_employee_list");
        ASSERT_TRUE(reaches(Routes::userList));
        // The members load asynchronously, so waiting for a known member's row makes sure the data
        // has arrived, not just the screen.
        ASSERT_TRUE(test::waitUntil([&] { return rowOf(QStringLiteral("Dara Chef")) >= 0; }));
    }

    RecordTableView* list() { return find<RecordTableView>("userList"); }

    // Returns -1 while the list is missing or hidden, so waitUntil can poll it before the screen
    // is ready. Otherwise it scans the name column and returns the first row with exactly that
    // text.
    int rowOf(const QString& name)
    {
        auto* view = screen()->findChild<RecordTableView*>(QStringLiteral("userList"));
        if (!view || !view->isVisible())
            return -1;
        QAbstractItemModel* model = view->model();
        const int column = static_cast<RecordModelBase*>(model)->columnOf(QStringLiteral("name"));
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, column).data().toString() == name)
                return row;
        return -1;
    }

    // Reads the role column of the named row as the list displays it.
    QString roleShownFor(const QString& name)
    {
        QAbstractItemModel* model = list()->model();
        const int column = static_cast<RecordModelBase*>(model)->columnOf(QStringLiteral("role"));
        return model->index(rowOf(name), column).data().toString();
    }

    // visualRect is in viewport coordinates, so the click goes to the viewport at the centre of
    // the name cell, as a tap on the row would.
    void tap(const QString& name)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        RecordTableView* view = list();
        const int column
            = static_cast<RecordModelBase*>(view->model())->columnOf(QStringLiteral("name"));
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QString title() const { return screen()->findChild<AppBar*>()->title(); }

    QStringList roleChoices()
    {
        QStringList names;
        auto* roles = find<QComboBox>("roleChoice");
        for (int i = 0; i < roles->count(); ++i)
            names << roles->itemText(i);
        return names;
    }

    void chooseRole(const QString& text)
    {
        auto* roles = find<QComboBox>("roleChoice");
        const int index = roles->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        roles->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so the
        // signal is emitted by hand to run the form's reaction.
        emit roles->activated(index);
    }

    // Opens the role form and waits for the store's roles.
    void waitForRoles()
    {
        ASSERT_TRUE(reaches(Routes::addOrChangeRole));
        // The combo box starts empty and fills once the store's roles arrive.
        ASSERT_TRUE(test::waitUntil([&] { return find<QComboBox>("roleChoice")->count() > 0; }));
    }

    Json lastRoleBody()
    {
        const auto sent = requestsTo("POST", "/api/users/add-or-change-role");
        // Returns a null Json when no role request was recorded, which lets callers poll for one
        // with is_null.
        return sent.empty() ? Json() : sent.back().json;
    }

    qint64 adminId = 0;
    qint64 managerId = 0;
    qint64 chefId = 0;
};

TEST_F(EmployeeScreensTest, ManagerIsRefusedAboveAndOnHimselfAndOffersOnlySaleAndChef)
{
    openList(managerEmail, managerPassword);
    EXPECT_TRUE(find<QWidget>("addUserButton")->isVisible());
    EXPECT_EQ(roleShownFor(QStringLiteral("Ana Admin")), QStringLiteral("Admin"));

    // Rows above the manager are refused with one message, and the manager's own row with another.
    const struct {
        const char* name;
        const char* message;
    } refusals[] = {
        {"Ana Admin", "You can't change this employee."},
        {"Dara Owner", "You can't change this employee."},
        {"Vanna Manager", "You can't change your own role."},
    };
    for (const auto& refusal : refusals) {
        tap(QString::fromLatin1(refusal.name));
        EXPECT_TRUE(showsBanner(QString::fromLatin1(refusal.message))) << refusal.name;
        EXPECT_EQ(navigator()->currentRoute(), Routes::userList) << refusal.name;
    }

    tap(QStringLiteral("Sokha Clerk"));
    ASSERT_NO_FATAL_FAILURE(waitForRoles());
    EXPECT_EQ(title(), QStringLiteral("Change employee role"));
    auto* field = find<TextFieldWidget>("emailOrPhoneField");
    EXPECT_EQ(field->text(), QStringLiteral("Sokha Clerk"));
    // When an existing member is changed, the identifier is shown read-only.
    EXPECT_TRUE(field->lineEdit()->isReadOnly());
    // Owner, Admin and Manager are left out of the manager's choices.
    EXPECT_EQ(roleChoices(), (QStringList {QStringLiteral("Sale"), QStringLiteral("Chef")}));
    EXPECT_EQ(find<QComboBox>("roleChoice")->currentText(), QStringLiteral("Sale"));
    // A manager may not take people out of the store.
    EXPECT_FALSE(find<QWidget>("removeEmployeeButton")->isVisible());
}

// While the members are on their way the list stands empty; "no_record_found" is for an answer
// that holds no one, never for a list still loading.
TEST_F(EmployeeScreensTest, AListOnItsWayShowsNoEmptyText)
{
    ASSERT_NO_FATAL_FAILURE(signIn(managerEmail, managerPassword));
    // The gate holds the member request at the fake back end until it is opened, so the loading
    // state can be inspected.
    const int gate = backend.closeGate("GET", "/api/users/store-users");
    click("homeTile_employee_list");
    ASSERT_TRUE(reaches(Routes::userList));
    // A positive waiting count means the request has reached the back end and is being held.
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) > 0; }));
    EXPECT_TRUE(list()->isVisible());
    EXPECT_FALSE(find<QWidget>("noRecordFound")->isVisible());

    backend.openGate(gate);
    ASSERT_TRUE(test::waitUntil([&] { return rowOf(QStringLiteral("Dara Chef")) >= 0; }));
    // Once the members have arrived the empty text stays hidden, because the answer holds people.
    EXPECT_FALSE(find<QWidget>("noRecordFound")->isVisible());
}

TEST_F(EmployeeScreensTest, WithoutUpdatePermissionEveryTapIsRefusedBeforeTheSelfCheck)
{
    openList(clerkPhone, clerkPassword);
    // Without update permission the add button is hidden as well.
    EXPECT_FALSE(find<QWidget>("addUserButton")->isVisible());
    // The clerk's own row is included, and it still gets the permission message rather than the
    // own-role one.
    for (const char* name : {"Sokha Clerk", "Dara Chef"}) {
        tap(QString::fromLatin1(name));
        EXPECT_TRUE(showsBanner(QStringLiteral("You have no permission to change employees.")))
            << name;
        EXPECT_EQ(navigator()->currentRoute(), Routes::userList);
    }
}

TEST_F(EmployeeScreensTest, OwnerInvitesByEmailWithTheRoleAndItsAbilities)
{
    openList(ownerEmail, ownerPassword);
    tap(QStringLiteral("Dara Owner"));
    EXPECT_TRUE(showsBanner(QStringLiteral("You can't change your own role.")));

    click("addUserButton");
    ASSERT_NO_FATAL_FAILURE(waitForRoles());
    EXPECT_EQ(title(), QStringLiteral("Add employee to store"));
    EXPECT_FALSE(find<TextFieldWidget>("emailOrPhoneField")->lineEdit()->isReadOnly());
    EXPECT_FALSE(find<QWidget>("removeEmployeeButton")->isVisible());
    EXPECT_EQ(roleChoices(),
        (QStringList {QStringLiteral("Owner"), QStringLiteral("Admin"), QStringLiteral("Manager"),
            QStringLiteral("Sale"), QStringLiteral("Chef")}));
    // Adding starts with no role chosen, and the ability list stays hidden until a role is picked.
    EXPECT_EQ(find<QComboBox>("roleChoice")->currentIndex(), -1);
    EXPECT_FALSE(find<QWidget>("abilityTitle")->isVisible());

    // Sale staff delete only what they created; the owner has every feature.
    chooseRole(QStringLiteral("Sale"));
    EXPECT_TRUE(find<QWidget>("abilityTitle")->isVisible());
    // The abilities are listed one per line in a single label.
    const QStringList lines = find<QLabel>("abilityList")->text().split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Delete customers(only what they created)")))
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("View orders")));
    chooseRole(QStringLiteral("Owner"));
    EXPECT_EQ(find<QLabel>("abilityList")->text(), QStringLiteral("Can use every feature"));

    chooseRole(QStringLiteral("Manager"));
    type("emailOrPhoneField", QStringLiteral("new@shop.test"));
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::userList));
    const Json body = lastRoleBody();
    // An invitation sends no user id and carries the typed e-mail or phone; the role change
    // further down does the opposite.
    EXPECT_EQ(body,
        (Json {{"user_id", nullptr}, {"store_role_id", managerRoleId},
            {"email_or_phone", "new@shop.test"}}));
    // The list reloads after the save, so the new member appears with the chosen role.
    ASSERT_TRUE(test::waitUntil([&] { return rowOf(QStringLiteral("New Person")) >= 0; }));
    EXPECT_EQ(roleShownFor(QStringLiteral("New Person")), QStringLiteral("Manager"));
}

// A role held from elsewhere (chosen by an owner, in another store or another account's
// session) is not the manager's to give: the form shows none chosen and sends none.
TEST_F(EmployeeScreensTest, AHeldRoleTheFormDoesNotOfferIsNeverSent)
{
    openList(managerEmail, managerPassword);
    // Putting a role into UserStore before the form opens simulates a role held from elsewhere.
    // The form must ignore it because it is not among the manager's choices.
    auto held = std::make_shared<StoreRole>();
    held->id = 1;
    held->name = QStringLiteral("owner");
    locator.get<UserStore>().setRole(held);

    click("addUserButton");
    ASSERT_NO_FATAL_FAILURE(waitForRoles());
    EXPECT_EQ(find<QComboBox>("roleChoice")->currentIndex(), -1);
    type("emailOrPhoneField", QStringLiteral("new@shop.test"));
    backend.clearRequests();
    click("saveButton");
    // The sent body is polled instead of a banner or route, since only the request matters here.
    ASSERT_TRUE(test::waitUntil([&] { return !lastRoleBody().is_null(); }));
    EXPECT_EQ(lastRoleBody()["store_role_id"], nullptr) << lastRoleBody().dump();
}

TEST_F(EmployeeScreensTest, RefusedInvitationKeepsTheFormOpenAndSaysWhy)
{
    openList(ownerEmail, ownerPassword);
    click("addUserButton");
    ASSERT_NO_FATAL_FAILURE(waitForRoles());
    chooseRole(QStringLiteral("Chef"));

    // An empty field is still sent; the back end answers that it did nothing.
    backend.clearRequests();
    click("saveButton");
    EXPECT_TRUE(showsBanner(QString::fromUtf8(
        "The employee could not be added or changed. Check the e-mail or phone and the role.")));
    // The empty text is sent as an empty string, not left out.
    EXPECT_EQ(lastRoleBody()["email_or_phone"], Json(""));
    EXPECT_EQ(navigator()->currentRoute(), Routes::addOrChangeRole);

    // A refusal with a failure status shows the back end's text.
    type("emailOrPhoneField", QStringLiteral("nobody@shop.test"));
    // The fake back end is set to refuse the role request with this validation text.
    backend.setFailure({test::Failure::Kind::Validation, "No account uses this e-mail.", {},
        "add-or-change-role", 1});
    click("saveButton");
    EXPECT_TRUE(showsBanner(QStringLiteral("No account uses this e-mail.")));
    EXPECT_EQ(navigator()->currentRoute(), Routes::addOrChangeRole);
    // A refusal keeps the typed identifier so the user can correct it.
    EXPECT_EQ(
        find<TextFieldWidget>("emailOrPhoneField")->text(), QStringLiteral("nobody@shop.test"));
}

TEST_F(EmployeeScreensTest, OwnerChangesAMembersRoleThenRemovesHimAfterConfirming)
{
    openList(ownerEmail, ownerPassword);
    tap(QStringLiteral("Sokha Clerk"));
    ASSERT_NO_FATAL_FAILURE(waitForRoles());
    // For an existing member the field shows the member's name rather than an e-mail or phone.
    EXPECT_EQ(find<TextFieldWidget>("emailOrPhoneField")->text(), QStringLiteral("Sokha Clerk"));
    chooseRole(QStringLiteral("Chef"));
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::userList));
    // A change names the member by id and sends no identifier text.
    EXPECT_EQ(lastRoleBody(),
        (Json {{"user_id", clerkId}, {"store_role_id", chefRoleId}, {"email_or_phone", nullptr}}));
    // The role column updates only after the list reloads, so it is polled.
    ASSERT_TRUE(test::waitUntil(
        [&] { return roleShownFor(QStringLiteral("Sokha Clerk")) == QStringLiteral("Chef"); }));

    tap(QStringLiteral("Sokha Clerk"));
    ASSERT_NO_FATAL_FAILURE(waitForRoles());
    ASSERT_TRUE(find<QWidget>("removeEmployeeButton")->isVisible());
    // The first pass cancels and must send nothing and stay on the form; the second confirms and
    // must lead back to the list.
    for (const bool confirm : {false, true}) {
        backend.clearRequests();
        click("removeEmployeeButton");
        ConfirmDialog* dialog = nullptr;
        // The dialog opens asynchronously, so the test waits until one is found and visible.
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = screen()->findChild<ConfirmDialog*>();
            return dialog && dialog->isVisible();
        }));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("removeQuestion"))->text(),
            QStringLiteral("Are you sure you want to remove Sokha Clerk from this store?"));
        QTest::mouseClick(
            confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        if (!confirm) {
            // After cancelling, the dialog must be gone. Pending events are then run so that any
            // request the cancel triggered would already be recorded.
            ASSERT_TRUE(test::waitUntil([&] { return !screen()->findChild<ConfirmDialog*>(); }));
            test::processPending();
            EXPECT_TRUE(requestsTo("DELETE", "/api/users/remove-from-store").empty());
            EXPECT_EQ(navigator()->currentRoute(), Routes::addOrChangeRole);
        }
    }
    ASSERT_TRUE(reaches(Routes::userList));
    const auto removed = requestsTo("DELETE", "/api/users/remove-from-store");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed.front().json["user_id"], Json(clerkId));
    // Waiting for the chef's row first shows the list has reloaded, so a missing clerk row means
    // the removal worked and not that the list is still loading.
    ASSERT_TRUE(test::waitUntil([&] { return rowOf(QStringLiteral("Dara Chef")) >= 0; }));
    EXPECT_TRUE(test::waitUntil([&] { return rowOf(QStringLiteral("Sokha Clerk")) < 0; }));
}

TEST_F(EmployeeScreensTest, StaffAccountFormCreatesWithAPasswordAndEditsWithoutOne)
{
    ASSERT_NO_FATAL_FAILURE(signIn(ownerEmail, ownerPassword));
    UserStore& users = locator.get<UserStore>();
    // An empty User in the store puts the form into create mode.
    users.setUser(std::make_shared<User>());
    // The form is opened by pushing its route directly rather than from the list.
    navigator()->push(Routes::userCu);
    ASSERT_TRUE(reaches(Routes::userCu));
    EXPECT_EQ(title(), QStringLiteral("Create employee"));
    type("nameField", QStringLiteral("Mony Waiter"));
    type("emailField", QStringLiteral("mony@shop.test"));
    type("passwordField", QStringLiteral("mony-pass"));
    type("phoneField", QStringLiteral("088 123 456"));
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    const auto created = requestsTo("POST", "/api/users");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.front().json.value("password", ""), "mony-pass");
    EXPECT_EQ(created.front().json.value("name", ""), "Mony Waiter");
    EXPECT_FALSE(users.user()->password) << "the typed password is not kept";

    // Editing an account fills its fields; an empty password field sends none.
    Json chef = *backend.user(chefId);
    // A stale password is put on the stored user to show that the form does not send it when the
    // password field is left empty.
    chef["password"] = "stale";
    users.setUser(std::make_shared<User>(User::fromJson(chef)));
    navigator()->push(Routes::userCu);
    ASSERT_TRUE(reaches(Routes::userCu));
    EXPECT_EQ(title(), QStringLiteral("Edit employee"));
    EXPECT_EQ(find<TextFieldWidget>("phoneField")->text(), QStringLiteral("097000111"));
    type("nameField", QStringLiteral("Dara Head Chef"));
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    // The update goes to the member's own URL, built from the chef's id.
    const auto updated = requestsTo("PUT", "/api/users/" + std::to_string(chefId));
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated.front().json.value("name", ""), "Dara Head Chef");
    // Leaving password out and sending it as null both count as sending none.
    EXPECT_TRUE(
        !updated.front().json.contains("password") || updated.front().json["password"].is_null());
}
