/*
 * Creates or edits the user held in UserStore::user(). When that record already has an id its
 * name, e-mail and phone fill the fields; the password field always starts empty. Saving writes
 * the fields back into the same record and calls insert when it has no id, update otherwise. The
 * Writes helper runs the save, disables the save button while busy and is given closeScreen as its
 * callback; after a successful save the user list is reloaded and the sent password is dropped
 * from the record.
 */
#include "presentation/user/user_cu_screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "domain/entities/user.h"
#include "presentation/user/store/user_store.h"

namespace {

// An obscured password field with a lock icon; it sets no length limit.
TextFieldWidget* staffPasswordField(QWidget* parent)
{
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QStringLiteral("lock"));
    options.obscure = true;
    auto* field = new TextFieldWidget(options, parent);
    field->setObjectName(QStringLiteral("passwordField"));
    return field;
}

} // namespace

UserCUScreen::UserCUScreen(QWidget* parent)
    : Screen(parent), m_users(locator.get<UserStore>()), m_save(FormParts::saveButton(this)),
      m_name(FormParts::textField("nameField", "person", this)),
      m_email(FormParts::textField("emailField", "email", this)),
      m_password(staffPasswordField(this)),
      m_phone(FormParts::textField("phoneField", "phone", this)),
      m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("userCUScreen"));
    showBackButton();
    appBar()->addAction(m_save);
    m_writes.disableWhileBusy(m_save);
    // Input hints let on-screen keyboards offer e-mail or dialling characters.
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QVBoxLayout* column = FormParts::scrollingColumn(body(), 560);
    for (TextFieldWidget* widget : {m_name, m_email, m_password, m_phone})
        column->addWidget(widget);
    column->addStretch(1);

    // Only a record with an id counts as existing; a new one leaves the fields blank.
    if (const std::shared_ptr<User>& user = m_users.user(); user && user->id) {
        m_name->setText(user->name.value_or(QString()));
        m_email->setText(user->email.value_or(QString()));
        m_phone->setText(user->phone.value_or(QString()));
    }

    watchErrors(m_users.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    retranslate();
}

// A missing record or one without an id means the form creates rather than edits.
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
    // The record sent, so that its password is dropped whatever becomes of the form.
    std::shared_ptr<User> sent;
    // The first lambda builds the request: with no record in the store it creates one and stores
    // it, so that insert sends it; the second gets the saved user and reloads the full user list.
    QCoro::Task<std::optional<ActionOutcome<User>>> saving = m_writes.save(
        [this, &sent] {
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
            user->password = m_password->text().isEmpty()
                ? std::nullopt
                : std::optional<QString>(m_password->text());
            sent = user;
            return creating ? m_users.insert() : m_users.update();
        },
        [&users = m_users](const User&) { detach(users.getUsers()); });
    co_await std::move(saving);
    // The typed password is not kept in memory past the request.
    if (sent)
        sent->password.reset();
}
