/*
 * Tests ErrorStore and FormStore. ErrorStore turns each reported failure into a failed signal and
 * keeps the newest text. FormStore checks email, password and confirmation on each edit and
 * decides whether sign-in and registration may go on. The last test pins down which addresses
 * isEmail accepts.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/store/error_store.h"
#include "core/store/form_store.h"

TEST(ErrorStoreTest, EveryFailureIsOneNoticeAndTheNewestStays)
{
    ErrorStore store;
    QSignalSpy notices(&store, &ErrorStore::failed);
    // An empty store prints its label with nothing after it.
    EXPECT_EQ(store.toString(), QStringLiteral("errorMessage: "));

    // Two failures with one text in quick succession are two notices, not one.
    const Failure refused {Failure::Kind::serverMessage, QStringLiteral("Try again later.")};
    store.report(refused);
    store.report(refused);
    store.setErrorMessage(QStringLiteral("Stock is being counted."));
    // Four calls give three notices: two reports and one non-empty setErrorMessage. Setting an
    // empty text sends no notice and keeps the previous text.
    store.setErrorMessage(QString());

    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices.at(1).at(0).value<Failure>(), refused);
    // A text set directly arrives as a local failure carrying that same text.
    EXPECT_EQ(notices.at(2).at(0).value<Failure>(),
        Failure::local(QStringLiteral("Stock is being counted.")));
    // Nothing empties it behind the screens' back: the newest failure is there to read.
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Stock is being counted."));
    EXPECT_EQ(store.toString(), QStringLiteral("errorMessage: Stock is being counted."));
}

TEST(ErrorStoreTest, EachStoreHasItsOwnMessage)
{
    ErrorStore products;
    ErrorStore categories;
    products.setErrorMessage(QStringLiteral("Product not found"));
    // Stores share no state, so one store's failure never shows on another.
    EXPECT_TRUE(categories.errorMessage().isEmpty());
}

class FormStoreTest : public ::testing::Test {
protected:
    // Each test gets a fresh form that owns its own error store.
    FormStore form {std::make_unique<FormErrorStore>()};
};

TEST_F(FormStoreTest, FreshFormShowsNoErrorsButCannotSubmit)
{
    EXPECT_FALSE(form.errorStore().email());
    EXPECT_FALSE(form.errorStore().password());
    EXPECT_FALSE(form.errorStore().confirmPassword());
    // The empty fields show no error at first, yet neither sign-in nor registration is allowed.
    EXPECT_FALSE(form.canLogin());
    EXPECT_FALSE(form.canRegister());
}

TEST_F(FormStoreTest, PasswordRulesFollowEachEdit)
{
    form.setPassword(QStringLiteral("12345"));
    // Five characters is one short of the six-character minimum.
    EXPECT_EQ(form.errorStore().password(),
        QStringLiteral("Password must be at-least 6 characters long"));
    form.setPassword(QStringLiteral("123456"));
    EXPECT_FALSE(form.errorStore().password());
    form.setPassword(QString());
    EXPECT_EQ(form.errorStore().password(), QStringLiteral("Password can't be empty"));
}

TEST_F(FormStoreTest, PhoneNumberSignsInButDoesNotRegister)
{
    // A phone number fails the email check but still allows sign-in, so canLogin ignores the email
    // error while canRegister does not.
    form.setEmail(QStringLiteral("012345678"));
    form.setPassword(QStringLiteral("secret1"));
    form.setConfirmPassword(QStringLiteral("secret1"));
    EXPECT_EQ(form.errorStore().email(), QStringLiteral("Please enter a valid email address"));
    EXPECT_TRUE(form.canLogin());
    EXPECT_FALSE(form.canRegister());

    // Upper-case letters in an address are accepted.
    form.setEmail(QStringLiteral("Owner@Shop.COM"));
    EXPECT_FALSE(form.errorStore().email());
    EXPECT_TRUE(form.canRegister());
    form.setEmail(QString());
    EXPECT_EQ(form.errorStore().email(), QStringLiteral("Email can't be empty"));
}

TEST_F(FormStoreTest, ConfirmationIsCheckedOnlyWhenItChanges)
{
    form.setPassword(QStringLiteral("secret1"));
    form.setConfirmPassword(QStringLiteral("secret2"));
    EXPECT_EQ(form.errorStore().confirmPassword(), QStringLiteral("Password doesn't match"));
    // Editing the password does not re-check the confirmation. The mismatch stays, although both
    // fields now read secret2.
    form.setPassword(QStringLiteral("secret2"));
    EXPECT_EQ(form.errorStore().confirmPassword(), QStringLiteral("Password doesn't match"));
    form.setConfirmPassword(QStringLiteral("secret"));
    // Only a new edit of the confirmation to the matching value clears the error.
    form.setConfirmPassword(QStringLiteral("secret2"));
    EXPECT_FALSE(form.errorStore().confirmPassword());
    form.setConfirmPassword(QString());
    EXPECT_EQ(
        form.errorStore().confirmPassword(), QStringLiteral("Confirm password can't be empty"));
}

TEST_F(FormStoreTest, DebugTextMasksPasswords)
{
    form.setPassword(QStringLiteral("topsecret"));
    EXPECT_FALSE(form.toString().contains(QStringLiteral("topsecret")));
    // The debug text shows the password as three asterisks, whatever its length.
    EXPECT_TRUE(form.toString().contains(QStringLiteral("password: ***")));
}

TEST(EmailPatternTest, AcceptsWhatMailSoftwareAccepts)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // These cases fix the rules. A quoted local part is allowed, but a dot may not open or close
    // the local part. The domain needs a dot, so localhost is refused, and no label may start with
    // a hyphen. The last label may hold a digit but not end in one.
    const Case cases[] = {
        {"owner@shop.com", true},
        {"first.last+tag@mail.example.org", true},
        {"\"john doe\"@example.com", true},
        {"a@b.co", true},
        {"user@localhost", false},
        {"user@example.c0m", true},
        {"user@example.co1", false},
        {"user@example.1", false},
        {"user.@example.com", false},
        {".user@example.com", false},
        {"user@@example.com", false},
        {"user@-example.com", false},
        {"user example@example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormStore::isEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
    // Letters beyond ASCII count as letters.
    EXPECT_TRUE(
        FormStore::isEmail(QStringLiteral("caf") + QChar(0xE9) + QStringLiteral("@example.com")));
}
