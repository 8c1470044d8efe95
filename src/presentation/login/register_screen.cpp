/*
 * Provides the registration screen on top of AuthScreen: name, email, password, confirmation and
 * phone fields, each copying its text into its FormStore setter. The form store's email, password
 * and confirmation errors are shown under their fields. Return in the name, email or phone field
 * moves focus to the password. The sign-up button detaches signUp(), which checks the form, awaits
 * the user store's registerUser with all five texts and enters the store list on an ok outcome;
 * the login button calls closeScreen.
 */
#include "presentation/login/register_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/store/form_store.h"
#include "core/widgets/buttons.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/user/store/user_store.h"

RegisterScreen::RegisterScreen(QWidget* parent) : AuthScreen(parent)
{
    setObjectName(QStringLiteral("registerScreen"));
    // The fields appear in the card in the order they are added: name, email, password,
    // confirmation, phone.
    m_name = addField(QStringLiteral("nameField"), "name", QStringLiteral("person"));
    m_email = addField(QStringLiteral("emailField"), "email", QStringLiteral("person"), false,
        identifierMaxLength);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password
        = addField(QStringLiteral("passwordField"), "password", QStringLiteral("lock"), true);
    m_confirmPassword = addField(
        QStringLiteral("confirmPasswordField"), "confirm_password", QStringLiteral("lock"), true);
    m_phone = addField(QStringLiteral("phoneField"), "phone", QStringLiteral("phone"));
    // The dialable-characters hint asks an on-screen keyboard for a phone keypad.
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_signUpButton
        = new RoundedButtonWidget(translate("sign_up"), roleColor(ColorRole::accent), 16, 50, this);
    m_signUpButton->setObjectName(QStringLiteral("signUpButton"));
    m_loginButton = new QPushButton(translate("login"), this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    addButtons(m_signUpButton, m_loginButton);

    FormStore* form = m_formStore.get();
    connect(m_name, &TextFieldWidget::textChanged, form, &FormStore::setName);
    connect(m_email, &TextFieldWidget::textChanged, form, &FormStore::setEmail);
    connect(m_password, &TextFieldWidget::textChanged, form, &FormStore::setPassword);
    connect(m_confirmPassword, &TextFieldWidget::textChanged, form, &FormStore::setConfirmPassword);
    connect(m_phone, &TextFieldWidget::textChanged, form, &FormStore::setPhone);

    FormErrorStore& errors = form->errorStore();
    // errors belongs to the form store this screen owns, and these connections have the screen as
    // context.
    connect(&errors, &FormErrorStore::emailChanged, this,
        [this, &errors] { showFieldError(m_email, errors.email()); });
    connect(&errors, &FormErrorStore::passwordChanged, this,
        [this, &errors] { showFieldError(m_password, errors.password()); });
    connect(&errors, &FormErrorStore::confirmPasswordChanged, this,
        [this, &errors] { showFieldError(m_confirmPassword, errors.confirmPassword()); });

    // Return in the phone field also jumps back up to the password, which sits above it.
    for (TextFieldWidget* field : {m_name, m_email, m_phone}) {
        connect(field->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { m_password->lineEdit()->setFocus(); });
    }
    connect(m_signUpButton, &QPushButton::clicked, this, [this] { detach(signUp()); });
    // One registration at a time: a second press while one runs sends nothing.
    connect(&m_userStore, &UserStore::registeringChanged, this,
        [this] { m_signUpButton->setEnabled(!m_userStore.registering()); });
    connect(m_loginButton, &QPushButton::clicked, this, &RegisterScreen::closeScreen);
    retranslate();
}

void RegisterScreen::retranslate()
{
    retranslateFields();
    m_signUpButton->setText(translate("sign_up"));
    m_loginButton->setText(translate("login"));
}

void RegisterScreen::showFieldError(TextFieldWidget* field, const std::optional<QString>& error)
{
    // The store's error is a key that gets translated here; an empty optional clears the text
    // under the field.
    field->setErrorText(error ? translate(*error) : QString());
}

QCoro::Task<void> RegisterScreen::signUp()
{
    // An incomplete form shows a banner and sends no request.
    if (!m_formStore->canRegister()) {
        showError(translate("fill_in_all_fields"));
        co_return;
    }
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The QPointer detects whether the screen was destroyed while registration was pending.
    QPointer<RegisterScreen> self(this);
    QString confirmPassword = m_confirmPassword->text();
    QString email = m_email->text();
    QString name = m_name->text();
    QString password = m_password->text();
    QString phone = m_phone->text();
    // A failure is in the store's error state, shown by this screen; the form keeps its text.
    const ActionOutcome<bool> outcome
        = co_await m_userStore.registerUser(std::move(confirmPassword), std::move(email),
            std::move(name), std::move(password), std::move(phone));
    // Any ok outcome enters the store list, as long as the screen still exists.
    if (self && outcome.ok())
        enterStoreList();
}
