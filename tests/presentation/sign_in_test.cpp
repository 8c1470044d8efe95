/*
 * Tests the first-run language choice, sign-in and registration by driving the widgets of a whole
 * app that the SessionTest fixture builds against a fake back end. Each test calls build, then
 * showApp, then types and clicks by object name. It then checks the route stack, the requests the
 * back end recorded, the banners shown and what was stored. build(std::nullopt) opens on the
 * language chooser, and build() with no argument opens on the login screen. The storedText helper
 * reads the preference file itself, so checks see what was written to disk.
 */
#include "presentation/context/current_context.h"
#include "presentation/session_fixture.h"

#include <QPushButton>

#include "app/first_screen.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/routes.h"
#include "data/preferences/preference_store.h"
#include "platform/secret_store.h"
#include "presentation/language/choose_language_screen.h"
#include "presentation/user/store/user_store.h"

namespace {

// A fresh PreferenceStore opens the file, so the result is what was persisted, not what is in
// memory. A missing key gives an empty string, which the check that the token stays out of the
// file relies on.
QString storedText(const QString& file, const char* key)
{
    return PreferenceStore(file).getString(QString::fromLatin1(key)).value_or(QString());
}

} // namespace

// Each row shows its flag, drawn when the row is first painted: the flag's area holds the
// colours of the flag, not the row's background.
TEST_F(SessionTest, TheLanguageRowsShowTheirFlags)
{
    // No stored language, so the app must start on the chooser.
    build(std::nullopt);
    showApp();
    ASSERT_EQ(navigator()->currentRoute(), FirstScreens::chooseLanguage);
    for (const char* code : {"languageRow_en", "languageRow_km", "languageRow_zh"}) {
        auto* row = find<LanguageRow>(code);
        // The grab is in device pixels, so every coordinate of the flag is scaled by the picture's
        // ratio.
        const QImage picture = row->grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        // The flag is 40 by 27 pixels, 16 pixels from the row's start, centred in its height.
        const QRect flag(int(18 * ratio), int(((row->height() - 27) / 2 + 2) * ratio),
            int(36 * ratio), int(23 * ratio));
        int coloured = 0;
        for (int y = flag.top(); y <= flag.bottom(); ++y) {
            for (int x = flag.left(); x <= flag.right(); ++x) {
                // Saturation runs 0 to 255, and a plain white or grey background stays far below
                // 120, so only flag colours count.
                if (picture.pixelColor(x, y).hsvSaturation() > 120)
                    ++coloured;
            }
        }
        // More than a quarter of the box must be coloured: at ratio 1 that is over 36*23/4 = 207
        // pixels.
        EXPECT_GT(coloured, flag.width() * flag.height() / 4) << code;
    }
}

TEST_F(SessionTest, FirstRunChoosesKhmerThenSignsInToTheStoreList)
{
    build(std::nullopt);
    showApp();
    ASSERT_EQ(navigator()->currentRoute(), FirstScreens::chooseLanguage);

    click("continueButton");
    // Queued events are flushed first, so a navigation posted by the click would already show.
    test::processPending();
    EXPECT_EQ(navigator()->currentRoute(), FirstScreens::chooseLanguage)
        << "continue does nothing before a language is chosen";

    click("languageRow_km");
    // The chosen row's title turns blue while the others stay black.
    EXPECT_EQ(find<LanguageRow>("languageRow_km")->titleColor(), QColor(0x21, 0x96, 0xF3));
    EXPECT_EQ(find<LanguageRow>("languageRow_en")->titleColor(), QColor(Qt::black));
    click("continueButton");
    ASSERT_TRUE(reaches(Routes::login));
    // The chooser stays beneath the login screen, which is what lets the login screen go back to
    // it.
    EXPECT_EQ(
        navigator()->routeStack(), QStringList({FirstScreens::chooseLanguage, Routes::login}));
    const QString khmerLogin
        = AppLocalizations::loadCustomLocale(QStringLiteral("km")).value(QStringLiteral("login"));
    // Guards against an empty translation, which would make the wait below pass against an empty
    // button text.
    EXPECT_FALSE(khmerLogin.isEmpty());
    EXPECT_TRUE(
        test::waitUntil([&] { return find<QPushButton>("loginButton")->text() == khmerLogin; }));
    EXPECT_TRUE(test::waitUntil([&] {
        return storedText(graph.preferencesFile(), "current_language") == QLatin1String("km");
    }));

    type("identifierField", ownerEmail);
    type("passwordField", ownerPassword);
    click("loginButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    // A successful sign-in replaces the whole stack, so the chooser is gone.
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::storeList}) << "no way back";

    const auto logins = requestsTo("POST", "/api/login");
    ASSERT_EQ(logins.size(), 1u);
    // The whole body is compared, so any extra or missing member fails; provider and token go out
    // as null.
    EXPECT_EQ(logins[0].json,
        Json({{"email", ownerEmail.toStdString()}, {"password", ownerPassword.toStdString()},
            {"provider", nullptr}, {"token", nullptr}}));
    EXPECT_TRUE(locator.get<UserStore>().isLoggedIn());
    EXPECT_EQ(locator.get<CurrentContext>().user()->email.value_or(QString()), ownerEmail);
    EXPECT_TRUE(PreferenceStore(graph.preferencesFile()).getBool(QStringLiteral("isLoggedIn")));
    // The token sits in the secret store while the preference file holds no authToken key.
    EXPECT_TRUE(test::await(locator.get<SecretStore>().read(QStringLiteral("authToken"))));
    EXPECT_TRUE(storedText(graph.preferencesFile(), "authToken").isEmpty())
        << "the token stays out of the preference file";
}

TEST_F(SessionTest, LoginFormRulesStopBadInputBeforeAnyRequest)
{
    // No argument, so the app opens straight on the login screen, as the next assertion checks.
    build();
    showApp();
    ASSERT_EQ(navigator()->currentRoute(), Routes::login);
    struct Case {
        QString identifier;
        QString password;
        QString passwordError;
    };
    // The first three cases each leave a field empty, and the fourth has a 5-character password,
    // one below the minimum of 6. All four show the same banner, and only the fourth sets a
    // password error.
    const Case cases[] = {
        {QString(), QString(), QString()},
        {ownerEmail, QString(), QString()},
        {QString(), ownerPassword, QString()},
        {ownerEmail, QStringLiteral("12345"),
            QStringLiteral("Password must be at-least 6 characters long")},
    };
    for (const Case& c : cases) {
        type("identifierField", c.identifier);
        type("passwordField", c.password);
        click("loginButton");
        EXPECT_TRUE(showsBanner(QStringLiteral("Please fill in all fields")))
            << c.identifier.toStdString();
        EXPECT_EQ(find<TextFieldWidget>("passwordField")->errorText(), c.passwordError);
    }
    // No case, even the one with both fields filled, may reach the back end.
    EXPECT_TRUE(requestsTo("POST", "/api/login").empty());
}

TEST_F(SessionTest, RefusedLoginShowsTheBackEndMessageAndKeepsTheForm)
{
    build();
    showApp();
    type("identifierField", clerkPhone);
    type("passwordField", QStringLiteral("wrong-password"));
    click("loginButton");
    // The refusal text comes from the back end's answer, not from the app.
    EXPECT_TRUE(showsBanner(QStringLiteral("These credentials do not match our records.")));
    EXPECT_EQ(navigator()->currentRoute(), Routes::login);
    // The form keeps what was typed, so the user can correct it.
    EXPECT_EQ(find<TextFieldWidget>("identifierField")->text(), clerkPhone);
    EXPECT_FALSE(locator.get<UserStore>().isLoggedIn());
    // A phone number typed as the identifier goes out unchanged under the email member.
    EXPECT_EQ(
        requestsTo("POST", "/api/login").at(0).json.value("email", ""), clerkPhone.toStdString())
        << "a phone number goes out in the email member as typed";
}

TEST_F(SessionTest, EnterInThePasswordFieldSignsIn)
{
    build();
    showApp();
    type("identifierField", ownerEmail);
    type("passwordField", ownerPassword);
    // Return in the password line edit starts the same sign-in as the button, and it is sent
    // exactly once.
    QTest::keyClick(find<TextFieldWidget>("passwordField")->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(reaches(Routes::storeList));
    EXPECT_EQ(requestsTo("POST", "/api/login").size(), 1u);
}

TEST_F(SessionTest, AStaffListLoadDoesNotTakeASignedOutUserToTheStoreList)
{
    build();
    showApp();
    auto& users = locator.get<UserStore>();
    // The staff list load is awaited to its end before the login root is set again.
    test::await(users.getStoreUsers());
    // The login screen is built again right after the load ended.
    navigator()->setRoot(Routes::build(Routes::login), Routes::login);
    test::processPending();
    // The finished load must not move a signed-out user on to the store list.
    EXPECT_EQ(navigator()->currentRoute(), Routes::login);
}

TEST_F(SessionTest, RegistrationRulesThenBackEndRefusalThenSuccess)
{
    build();
    showApp();
    click("registerButton");
    ASSERT_TRUE(reaches(QStringLiteral("/register")));

    type("emailField", QStringLiteral("not-an-email"));
    type("passwordField", QStringLiteral("abcdef"));
    type("confirmPasswordField", QStringLiteral("abcdeg"));
    // This first press checks only the client rules: a bad email and a confirmation that differs
    // by one letter.
    click("signUpButton");
    EXPECT_TRUE(showsBanner(QStringLiteral("Please fill in all fields")));
    EXPECT_EQ(find<TextFieldWidget>("emailField")->errorText(),
        QStringLiteral("Please enter a valid email address"));
    EXPECT_EQ(find<TextFieldWidget>("confirmPasswordField")->errorText(),
        QStringLiteral("Password doesn't match"));
    EXPECT_TRUE(requestsTo("POST", "/api/register").empty());

    // Name and phone are optional for the form; this back end insists on a name.
    type("emailField", ownerEmail);
    // The password field still holds "abcdef", so both passwords now match and only the missing
    // name is left.
    type("confirmPasswordField", QStringLiteral("abcdef"));
    click("signUpButton");
    // This banner comes from the back end, because the form lets an empty name through.
    EXPECT_TRUE(showsBanner(QStringLiteral("The name, email and password fields are required.")));
    EXPECT_EQ(navigator()->currentRoute(), QStringLiteral("/register"));
    EXPECT_EQ(find<TextFieldWidget>("emailField")->text(), ownerEmail);
    EXPECT_FALSE(locator.get<UserStore>().isLoggedIn());

    type("nameField", QStringLiteral("New Owner"));
    // A different address is used for the final, successful registration.
    type("emailField", QStringLiteral("new@shop.test"));
    click("signUpButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::storeList});
    const Json body = requestsTo("POST", "/api/register").back().json;
    // The default "?" tells absence apart from an empty string: the member must be there and
    // empty.
    EXPECT_EQ(body.value("phone", "?"), "") << "an empty phone is sent as typed";
    EXPECT_EQ(locator.get<CurrentContext>().user()->email.value_or(QString()),
        QStringLiteral("new@shop.test"));
}

TEST_F(SessionTest, RegistrationInKhmerShowsKhmerFieldErrorsAndSendsOnce)
{
    // The app is built with Khmer stored, so it opens on the login screen in Khmer.
    build(QStringLiteral("km"));
    showApp();
    click("registerButton");
    ASSERT_TRUE(reaches(QStringLiteral("/register")));

    type("emailField", QStringLiteral("not-an-email"));
    type("passwordField", QStringLiteral("abc"));
    const auto khmer = AppLocalizations::loadCustomLocale(QStringLiteral("km"));
    // The field errors appear while typing, without any press of sign-up.
    EXPECT_EQ(find<TextFieldWidget>("emailField")->errorText(),
        khmer.value(QStringLiteral("Please enter a valid email address")));
    EXPECT_EQ(find<TextFieldWidget>("passwordField")->errorText(),
        khmer.value(QStringLiteral("Password must be at-least 6 characters long")));

    // A second press while the registration is on its way sends nothing.
    type("nameField", QStringLiteral("New Owner"));
    type("emailField", QStringLiteral("new@shop.test"));
    type("passwordField", QStringLiteral("abcdef"));
    type("confirmPasswordField", QStringLiteral("abcdef"));
    // The gate holds each register request at the back end until it is opened, and waitingAt
    // counts how many are held.
    const int gate = backend.closeGate("POST", "/api/register");
    click("signUpButton");
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    // The button is disabled while the request is held, so the second click below must add
    // nothing.
    EXPECT_FALSE(find<QWidget>("signUpButton")->isEnabled());
    click("signUpButton");
    backend.openGate(gate);
    ASSERT_TRUE(reaches(Routes::storeList));
    // Only the first press reached the back end.
    EXPECT_EQ(requestsTo("POST", "/api/register").size(), 1u);
}

TEST_F(SessionTest, LongEmailAddressesAndPasswordsSignInAndRegister)
{
    // 255 characters, the longest address there is.
    const QString longEmail = QString(242, u'a') + QStringLiteral("@shop.test.kh");
    ASSERT_EQ(longEmail.size(), 255);
    // A password set elsewhere, longer than the fields once took.
    const QString longPassword = QStringLiteral("correct-horse-battery-staple-and-more-40");
    ASSERT_EQ(longPassword.size(), 40);
    backend.addUser({{"name", "Long Name"}, {"email", longEmail.toStdString()}, {"status", 1}},
        longPassword.toStdString());
    build();
    showApp();
    // One character too many is typed; the field keeps the first 255.
    type("identifierField", longEmail + u'x');
    EXPECT_EQ(find<TextFieldWidget>("identifierField")->text(), longEmail)
        << "the 256th character is refused";
    type("passwordField", QString(256, u'x'));
    // The password field has the same 255 limit: 256 typed, 255 kept.
    EXPECT_EQ(find<TextFieldWidget>("passwordField")->text().size(), 255);
    type("passwordField", longPassword);
    click("loginButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    const test::RecordedRequest login = requestsTo("POST", "/api/login").at(0);
    EXPECT_EQ(login.json.value("email", ""), longEmail.toStdString());
    // Both long values reach the back end whole.
    EXPECT_EQ(login.json.value("password", ""), longPassword.toStdString());

    // The registration form's email field is checked for the same 255-character limit.
    navigator()->pushAndRemoveUntil(QStringLiteral("/register"));
    type("emailField", longEmail);
    EXPECT_EQ(find<TextFieldWidget>("emailField")->text(), longEmail);
}

TEST_F(SessionTest, TheLoginScreenLeadsBackToTheLanguageChooser)
{
    build(std::nullopt);
    showApp();
    click("languageRow_zh");
    click("continueButton");
    ASSERT_TRUE(reaches(Routes::login));
    // The chooser lies beneath, so the back control must exist and be visible.
    QWidget* back = find<QWidget>("backButton");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisible());
    click("backButton");
    ASSERT_TRUE(reaches(FirstScreens::chooseLanguage));
    // Going back pops the login screen, leaving only the chooser.
    EXPECT_EQ(navigator()->routeStack(), QStringList {FirstScreens::chooseLanguage});

    // Another language, then the login screen again; Escape goes back as well.
    click("languageRow_en");
    click("continueButton");
    ASSERT_TRUE(reaches(Routes::login));
    QWidget* loginButton = find<QWidget>("loginButton");
    // Escape is sent to a focused button, not to a field, so it must act for the whole screen.
    loginButton->setFocus();
    QTest::keyClick(loginButton, Qt::Key_Escape);
    EXPECT_TRUE(reaches(FirstScreens::chooseLanguage));
}

TEST_F(SessionTest, ALoginScreenWithNothingBeneathHasNoBackControl)
{
    build();
    showApp();
    ASSERT_EQ(navigator()->routeStack(), QStringList {Routes::login});
    // The back control is hidden rather than absent, because the stack holds only the login
    // screen.
    EXPECT_FALSE(find<QWidget>("backButton")->isVisible());
}

// A sign-in answer whose token holds a line break would write a header of the answer's choosing
// into every later request: the sign-in is refused with a clear message and nothing is kept.
TEST_F(SessionTest, ASignInAnswerWithATokenNoHeaderCanCarryIsRefused)
{
    build();
    showApp();
    // Every token the back end hands out now ends in a line break followed by a header line.
    backend.setTokenSuffix("\r\nX-Injected: from-login-answer");
    type("identifierField", ownerEmail);
    type("passwordField", ownerPassword);
    click("loginButton");
    EXPECT_TRUE(showsBanner(translate("sign_in_token_unusable")));
    // Pending work is let finish, so any late storing or navigation would show in the checks
    // below.
    settle();
    EXPECT_EQ(navigator()->currentRoute(), Routes::login);
    EXPECT_FALSE(locator.get<UserStore>().isLoggedIn());
    EXPECT_FALSE(test::await(locator.get<SecretStore>().read(QStringLiteral("authToken"))));
    // Every recorded request is checked, including any sent after the refused sign-in.
    for (const auto& request : backend.requests())
        EXPECT_FALSE(request.header("X-Injected")) << request.method << ' ' << request.path;

    // With a sound token the same form signs in, so the refusal left nothing behind that blocks a
    // retry.
    backend.setTokenSuffix("");
    type("identifierField", ownerEmail);
    type("passwordField", ownerPassword);
    click("loginButton");
    ASSERT_TRUE(reaches(Routes::storeList));
}

// The language a stored code is shown in is the one sent: an unknown code (however long) is
// shown as English and sent as "en", never as it is stored.
TEST_F(SessionTest, AnUnknownStoredLanguageIsSentAsTheEnglishItIsShownIn)
{
    // A stored language code of over 200,000 characters that matches no known language.
    build(QString(200'003, u'k'));
    showApp();
    type("identifierField", ownerEmail);
    type("passwordField", ownerPassword);
    click("loginButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    settle();
    // Ensures requests followed the sign-in, so the header loop below cannot pass on an empty
    // list.
    ASSERT_FALSE(requestsTo("GET", "/api/stores").empty());
    for (const auto& request : backend.requests())
        EXPECT_EQ(request.header("X-Localization"), "en") << request.method << ' ' << request.path;
}

// A redirected sign-in changed nothing: it says so, not that a change may have been saved.
TEST_F(SessionTest, ARedirectedSignInSaysItWasNotFollowed)
{
    build();
    showApp();
    test::Failure redirect;
    redirect.kind = test::Failure::Kind::Redirect;
    redirect.pathContains = "/api/login";
    // Only the first request whose path contains /api/login gets a redirect answer.
    redirect.times = 1;
    backend.setFailure(redirect);
    type("identifierField", ownerEmail);
    type("passwordField", ownerPassword);
    click("loginButton");
    // The shown banner text is printed when the check fails.
    EXPECT_TRUE(showsBanner(translate("server_redirected"))) << bannerText().toStdString();
    EXPECT_EQ(navigator()->currentRoute(), Routes::login);
    EXPECT_FALSE(locator.get<UserStore>().isLoggedIn());
}

// A token kept in protected storage that no header can carry (a damaged or planted value) is
// dropped at the next start, which asks for a sign-in; nothing is sent with it.
TEST_F(SessionTest, AStoredTokenNoHeaderCanCarryAsksForASignInAgain)
{
    build();
    showApp();
    type("identifierField", ownerEmail);
    type("passwordField", ownerPassword);
    click("loginButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    settle();
    // The token is overwritten in the secret store after a real sign-in, as a damaged value would
    // be.
    test::await(locator.get<SecretStore>().write(
        QStringLiteral("authToken"), QStringLiteral("T-owner\r\nX-Injected: from-the-file")));

    // The window is dropped, the request log emptied and the app rebuilt over the same back end,
    // as at a new start.
    window.reset();
    backend.clearRequests();
    graph.rebuild(backend.baseUrl(), true, true);
    showApp();
    // The unusable token is dropped, so the start asks for a sign-in instead of opening the store
    // list.
    EXPECT_EQ(navigator()->currentRoute(), Routes::login);
    EXPECT_FALSE(locator.get<UserStore>().isLoggedIn());
    settle();
    // Any request made during the new start is checked for the injected header.
    for (const auto& request : backend.requests())
        EXPECT_FALSE(request.header("X-Injected")) << request.method << ' ' << request.path;
}
