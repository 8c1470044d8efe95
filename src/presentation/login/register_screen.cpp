#include "presentation/login/register_screen.h"

#include <QLineEdit>
#include <QPushButton>

#include "constants/app_colors.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/store/form_store.h"
#include "core/widgets/buttons.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/user/store/user_store.h"
#include "utils/app_localizations.h"
#include "utils/widgets/navigation_service.h"
#include "utils/widgets/navigator.h"

namespace {

QCoro::Task<void> runRegistration(QCoro::Task<bool> registration)
{
    co_await std::move(registration);
}

} // namespace

RegisterScreen::RegisterScreen(QWidget* parent) : AuthScreen(parent)
{
    setObjectName(QStringLiteral("registerScreen"));
    m_name = addField(QStringLiteral("nameField"), "name", QStringLiteral("person"));
    m_email = addField(QStringLiteral("emailField"), "email", QStringLiteral("person"), false,
        identifierMaxLength);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password
        = addField(QStringLiteral("passwordField"), "password", QStringLiteral("lock"), true);
    m_confirmPassword = addField(
        QStringLiteral("confirmPasswordField"), "confirm_password", QStringLiteral("lock"), true);
    m_phone = addField(QStringLiteral("phoneField"), "phone", QStringLiteral("phone"));
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_signUpButton = new RoundedButtonWidget(translate("sign_up"), AppColors::blue, 16, 50, this);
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
    connect(&errors, &FormErrorStore::emailChanged, this,
        [this, &errors] { showFieldError(m_email, errors.email()); });
    connect(&errors, &FormErrorStore::passwordChanged, this,
        [this, &errors] { showFieldError(m_password, errors.password()); });
    connect(&errors, &FormErrorStore::confirmPasswordChanged, this,
        [this, &errors] { showFieldError(m_confirmPassword, errors.confirmPassword()); });

    for (TextFieldWidget* field : {m_name, m_email, m_phone}) {
        connect(field->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { m_password->lineEdit()->setFocus(); });
    }
    connect(&locator.get<LanguageStore>(), &LanguageStore::localeChanged, this,
        &RegisterScreen::retranslate);
    connect(m_signUpButton, &QPushButton::clicked, this, &RegisterScreen::signUp);
    connect(m_loginButton, &QPushButton::clicked, this, [] {
        if (Navigator* navigator = NavigationService::navigator())
            navigator->pop();
    });
}

void RegisterScreen::retranslate()
{
    retranslateFields();
    m_signUpButton->setText(translate("sign_up"));
    m_loginButton->setText(translate("login"));
}

void RegisterScreen::showFieldError(TextFieldWidget* field, const std::optional<QString>& error)
{
    field->setErrorText(error.value_or(QString()));
}

void RegisterScreen::signUp()
{
    if (!m_formStore->canRegister()) {
        showError(translate("fill_in_all_fields"));
        return;
    }
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The outcome comes back through the store's success pulse or its error banner.
    detach(runRegistration(m_userStore.registerUser(m_confirmPassword->text(), m_email->text(),
        m_name->text(), m_password->text(), m_phone->text())));
}
