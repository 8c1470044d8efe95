/*
 * Drives the account screens through the user menu of a signed-in session against a fake back end.
 * It covers the password form, which sets or changes a password depending on whether the account
 * has one, and the profile form. Each test types into named fields, clicks save and waits for a
 * banner. It then reads the requests the back end recorded to check what was sent and how the form
 * and the shared context changed.
 */
#include "presentation/account/admin_fixture.h"

#include <QLineEdit>
#include <QToolButton>

#include "core/widgets/app_bar.h"
#include "presentation/context/current_context.h"

class AccountScreensTest : public AdminSessionTest { };

TEST_F(AccountScreensTest, AccountWithoutPasswordSetsOneAndThenChangesIt)
{
    // has_password false makes this an account without a password, while entry-pass still lets it
    // sign in.
    const qint64 vanna = backend.addUser(
        {{"name", "Vanna"}, {"email", "vanna@shop.test"}, {"has_password", false}, {"status", 1}},
        "entry-pass");
    backend.addMember(storeId, vanna, "admin");
    signIn(QStringLiteral("vanna@shop.test"), QStringLiteral("entry-pass"));
    openFromMenu("change_password");
    ASSERT_TRUE(reaches(QStringLiteral("/change_password")));

    // The app bar title follows whether the account has a password.
    auto* bar = screen()->findChild<AppBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), QStringLiteral("Set password"));
    EXPECT_FALSE(find<QWidget>("currentPasswordRow")->isVisible());

    // The text stays hidden until its eye is pressed.
    QLineEdit* next = find<TextFieldWidget>("newPasswordField")->lineEdit();
    EXPECT_EQ(next->echoMode(), QLineEdit::Password);
    click("newPasswordToggle");
    EXPECT_EQ(next->echoMode(), QLineEdit::Normal);

    type("newPasswordField", QStringLiteral("fresh-pass"));
    type("confirmPasswordField", QStringLiteral("fresh-pass"));
    // Clearing first leaves only the request made by this save.
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(showsBanner(QStringLiteral("Your password has been changed.")));
    const auto sent = requestsTo("POST", "/api/change-password");
    ASSERT_EQ(sent.size(), 1u);
    // The default "?" tells a missing field from an empty one: the field must be present and
    // empty.
    EXPECT_EQ(sent[0].json.value("current_password", std::string("?")), "");
    EXPECT_EQ(sent[0].json.value("new_password", std::string()), "fresh-pass");
    EXPECT_TRUE(find<TextFieldWidget>("newPasswordField")->text().isEmpty());
    EXPECT_TRUE(find<TextFieldWidget>("confirmPasswordField")->text().isEmpty());

    // From now on the account has a password: the form asks for it.
    EXPECT_EQ(bar->title(), QStringLiteral("Change password"));
    EXPECT_TRUE(find<QWidget>("currentPasswordRow")->isVisible());
}

TEST_F(AccountScreensTest, RefusedChangeKeepsTheTextsAndShowsTheBackEndsReason)
{
    signIn(ownerEmail, ownerPassword);
    openFromMenu("change_password");
    ASSERT_TRUE(reaches(QStringLiteral("/change_password")));
    // The row follows the account, which the screen may still be reading.
    ASSERT_TRUE(test::waitUntil([&] { return find<QWidget>("currentPasswordRow")->isVisible(); }));
    type("currentPasswordField", QStringLiteral("wrong"));
    type("newPasswordField", QStringLiteral("next-pass"));
    type("confirmPasswordField", QStringLiteral("next-pass"));
    click("saveButton");
    ASSERT_TRUE(showsBanner(QStringLiteral("The current password is incorrect.")));
    EXPECT_EQ(find<TextFieldWidget>("currentPasswordField")->text(), QStringLiteral("wrong"));
    EXPECT_EQ(find<TextFieldWidget>("newPasswordField")->text(), QStringLiteral("next-pass"));
    EXPECT_EQ(find<TextFieldWidget>("confirmPasswordField")->text(), QStringLiteral("next-pass"));

    // Only the current password is retyped; the other two fields still hold what was typed before
    // the refusal.
    type("currentPasswordField", ownerPassword);
    click("saveButton");
    ASSERT_TRUE(showsBanner(QStringLiteral("Your password has been changed.")));
    const auto sent = requestsTo("POST", "/api/change-password");
    // Requests were never cleared in this test, so the refused save is the first entry and the
    // accepted one the second.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].json.value("current_password", std::string()), ownerPassword.toStdString());
}

TEST_F(AccountScreensTest, ProfileShowsTheAccountAndSendsTheEditedValues)
{
    signIn(ownerEmail, ownerPassword);
    openFromMenu("update_profile");
    ASSERT_TRUE(reaches(QStringLiteral("/update_profile")));
    EXPECT_EQ(find<TextFieldWidget>("nameField")->text(), QStringLiteral("Dara Owner"));
    EXPECT_EQ(find<TextFieldWidget>("emailField")->text(), ownerEmail);
    EXPECT_TRUE(find<TextFieldWidget>("phoneField")->text().isEmpty());

    // Only digits reach the chat-service id.
    type("telegramField", QStringLiteral("12ab34"));
    EXPECT_EQ(find<TextFieldWidget>("telegramField")->text(), QStringLiteral("1234"));
    type("nameField", QStringLiteral("Dara Chan"));
    type("phoneField", QStringLiteral("099 111 222"));
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(showsBanner(QStringLiteral("Your profile has been updated.")));
    auto sent = requestsTo("PUT", "/api/update-profile");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json.value("name", std::string()), "Dara Chan");
    EXPECT_EQ(sent[0].json.value("phone", std::string()), "099 111 222");
    // The id goes out as the number 1234, not as the typed text.
    EXPECT_EQ(sent[0].json["telegram_user_id"], Json(1234));
    // The saved name also reaches the user held by the shared CurrentContext.
    EXPECT_EQ(locator.get<CurrentContext>().user()->name, QStringLiteral("Dara Chan"));

    // An emptied id is sent as none.
    type("telegramField", QString());
    backend.clearRequests();
    click("saveButton");
    // No banner is awaited this time, so the test polls until the save's request has been
    // recorded.
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("PUT", "/api/update-profile").empty(); }));
    sent = requestsTo("PUT", "/api/update-profile");
    EXPECT_TRUE(sent[0].json["telegram_user_id"].is_null());
}
