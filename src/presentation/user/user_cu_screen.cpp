#include "presentation/user/user_cu_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "domain/entities/user.h"
#include "presentation/account/form_parts.h"
#include "presentation/user/store/user_store.h"
#include "utils/app_localizations.h"

namespace {

TextFieldWidget* userFormField(const char* name, const char* icon, bool obscure = false)
{
    TextFieldWidget::Options options;
    if (icon)
        options.icon = AppIcons::icon(QString::fromLatin1(icon));
    options.maxLength = 25;
    options.obscure = obscure;
    auto* widget = new TextFieldWidget(options);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

UserCUScreen::UserCUScreen(QWidget* parent)
    : Screen(parent), m_users(locator.get<UserStore>()), m_save(FormParts::saveButton(this)),
      m_name(userFormField("nameField", "person")), m_email(userFormField("emailField", "email")),
      m_password(userFormField("passwordField", "lock", true)),
      m_phone(userFormField("phoneField", "phone"))
{
    setObjectName(QStringLiteral("userCUScreen"));
    showBackButton();
    appBar()->addAction(m_save);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QVBoxLayout* column = FormParts::scrollingColumn(body(), 560);
    for (TextFieldWidget* widget : {m_name, m_email, m_password, m_phone})
        column->addWidget(widget);
    column->addStretch(1);

    if (const std::shared_ptr<User>& user = m_users.user(); user && user->id) {
        m_name->setText(user->name.value_or(QString()));
        m_email->setText(user->email.value_or(QString()));
        m_phone->setText(user->phone.value_or(QString()));
    }

    watchErrors(m_users.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    retranslate();
}

bool UserCUScreen::isNew() const
{
    const std::shared_ptr<User>& user = m_users.user();
    return !user || !user->id;
}

void UserCUScreen::retranslate()
{
    appBar()->setTitle(translate(isNew() ? "create_employee" : "edit_employee"));
    m_save->setText(translate("save"));
    m_name->setLabel(translate("name"));
    m_email->setLabel(translate("email"));
    m_password->setLabel(translate("password"));
    m_phone->setLabel(translate("phone"));
}

QCoro::Task<void> UserCUScreen::save()
{
    QPointer self(this);
    if (m_busy)
        co_return;
    std::shared_ptr<User> user = m_users.user();
    if (!user) {
        user = std::make_shared<User>();
        m_users.setUser(user);
    }
    const bool creating = !user->id;
    user->name = m_name->text();
    user->email = m_email->text();
    user->phone = m_phone->text();
    // A password goes only when one was typed, never one the record happened to hold.
    user->password
        = m_password->text().isEmpty() ? std::nullopt : std::optional<QString>(m_password->text());
    m_busy = true;
    m_save->setEnabled(false);
    QCoro::Task<ActionOutcome<User>> saving = creating ? m_users.insert() : m_users.update();
    ActionOutcome<User> outcome = co_await std::move(saving);
    // The typed password is not kept in memory past the request.
    if (user)
        user->password.reset();
    if (!self)
        co_return;
    m_busy = false;
    m_save->setEnabled(true);
    if (!outcome.ok())
        co_return;
    detach(m_users.getUsers());
    closeScreen();
}
