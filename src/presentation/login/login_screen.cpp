/*
 * Provides the sign-in screen on top of AuthScreen: an identifier field and a password field that
 * copy their text into the FormStore on each change, with the store's password error shown under
 * the password field. Return in the identifier moves to the password, and Return there clicks
 * Login, which detaches login(). login() checks the form, awaits the user store's login with both
 * texts, and enters the store list on success. showEvent, the Back and Escape shortcuts and
 * leave() handle the way back when this screen sits above another on the navigator.
 */
#include "presentation/login/login_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/store/form_store.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/buttons.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/navigator.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/user/store/user_store.h"

LoginScreen::LoginScreen(QWidget* parent) : AuthScreen(parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    m_identifier = addField(QStringLiteral("identifierField"), "email_or_phone",
        QStringLiteral("person"), false, identifierMaxLength);
    m_identifier->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password
        = addField(QStringLiteral("passwordField"), "password", QStringLiteral("lock"), true);
    m_loginButton
        = new RoundedButtonWidget(translate("login"), roleColor(ColorRole::accent), 16, 50, this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_registerButton = new QPushButton(translate("register"), this);
    m_registerButton->setObjectName(QStringLiteral("registerButton"));
    addButtons(m_loginButton, m_registerButton);

    // The form store gets every change, so canLogin judges the current text.
    connect(m_identifier, &TextFieldWidget::textChanged, m_formStore.get(), &FormStore::setEmail);
    connect(m_password, &TextFieldWidget::textChanged, m_formStore.get(), &FormStore::setPassword);
    connect(&m_formStore->errorStore(), &FormErrorStore::passwordChanged, this, [this] {
        m_password->setErrorText(
            translate(m_formStore->errorStore().password().value_or(QString())));
    });
    connect(m_identifier->lineEdit(), &QLineEdit::returnPressed, this,
        [this] { m_password->lineEdit()->setFocus(); });
    // Enter in the password field signs in, as the button does.
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, m_loginButton, &QPushButton::click);
    connect(m_loginButton, &QPushButton::clicked, this, [this] { detach(login()); });
    connect(m_registerButton, &QPushButton::clicked, this, [] { navigate(Routes::registration); });
    // The login button stays disabled for as long as the store reports signingIn.
    connect(&m_userStore, &UserStore::isLoadingChanged, this,
        [this] { m_loginButton->setEnabled(!m_userStore.signingIn()); });

    // The language chooser opens this screen over itself: the way back to it, by the arrow in
    // the app bar (shown only then) or by the Back and Escape keys.
    for (const QKeySequence& keys :
        {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(keys, this);
        // With this context the keys act only while focus is inside this screen, so other screens
        // on the stack do not react to them.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &LoginScreen::leave);
    }
    retranslate();
}

void LoginScreen::showEvent(QShowEvent* event)
{
    AuthScreen::showEvent(event);
    Navigator* navigator = NavigationService::navigator();
    // The bar shows only when a screen lies beneath and this one is on top, for example when the
    // language chooser opened it.
    const bool beneath = navigator && navigator->canPop() && navigator->currentWidget() == this;
    appBar()->setVisible(beneath);
    showBackButton();
}

void LoginScreen::leave()
{
    Navigator* navigator = NavigationService::navigator();
    // The same test as in showEvent, so as the root screen, or when not on top, the keys do
    // nothing.
    if (navigator && navigator->canPop() && navigator->currentWidget() == this)
        goBack();
}

void LoginScreen::retranslate()
{
    retranslateFields();
    m_loginButton->setText(translate("login"));
    m_registerButton->setText(translate("register"));
}

QCoro::Task<void> LoginScreen::login()
{
    if (!m_formStore->canLogin()) {
        // An incomplete form shows a banner and sends no request.
        showError(translate("fill_in_all_fields"));
        co_return;
    }
    // Hides the on-screen keyboard where there is one.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The QPointer turns null if the screen is destroyed during the await, so nothing below
    // touches a deleted screen.
    QPointer<LoginScreen> self(this);
    // The texts are copied before the await, so the request does not depend on the fields
    // afterwards.
    QString identifier = m_identifier->text();
    QString password = m_password->text();
    const ActionOutcome<bool> outcome
        = co_await m_userStore.login(std::move(identifier), std::move(password));
    // A failure is in the store's error state, shown by this screen; the form keeps its text.
    if (!self || outcome.status == ActionStatus::failed)
        co_return;
    // An ok outcome with true enters the store list, one with false shows "user_not_found", and
    // any other outcome shows nothing.
    if (outcome.ok() && *outcome.value)
        enterStoreList();
    else if (outcome.ok())
        showError(translate("user_not_found"));
}
