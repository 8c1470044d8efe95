/*
 * Builds the password form: three obscured fields, each with an eye toggle, under a bar that holds
 * a save button. Whether the current context's user already has a password decides if the
 * current-password row shows and which title the bar carries, and a change of user runs that
 * choice again. Saving hands the three texts to the user store, whose errors the screen watches.
 * On success the fields are cleared, the signed-in user is marked as having a password, and a
 * toast confirms it.
 */
#include "presentation/account/change_password_screen.h"
#include "presentation/context/current_context.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/account/form_parts.h"
#include "presentation/user/store/user_store.h"
#include "utils/widgets/common_widget.h"

namespace {

// Keeps the echo mode, the checked state and the eye icon in step, so a field shows plain text
// only while its toggle is checked; each row starts with false.
void showText(QToolButton* toggle, QLineEdit* edit, bool shown)
{
    edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    toggle->setChecked(shown);
    toggle->setIcon(
        AppIcons::icon(shown ? QStringLiteral("visibility") : QStringLiteral("visibility_off")));
}

} // namespace

ChangePasswordScreen::ChangePasswordScreen(QWidget* parent)
    : Screen(parent), m_users(locator.get<UserStore>()), m_context(locator.get<CurrentContext>()),
      m_save(FormParts::saveButton(this))
{
    showBackButton();
    appBar()->addAction(m_save);
    QVBoxLayout* fields = FormParts::scrollingColumn(body(), 560);
    // All three rows are always built; the current-password row is only hidden by showUser when
    // the account has no password yet.
    m_current = addRow("currentPassword");
    m_new = addRow("newPassword");
    m_confirm = addRow("confirmPassword");
    for (const Row* row : {&m_current, &m_new, &m_confirm})
        fields->addWidget(row->box);
    fields->addStretch();

    watchErrors(m_users.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(&m_context, &CurrentContext::userChanged, this, &ChangePasswordScreen::showUser);
    showUser();
    retranslate();
}

// Object names are the given name plus "Row", "Field" or "Toggle", e.g. "newPassword" gives
// "newPasswordRow". The widgets are made without parents and are taken over by the box's layout,
// and the box by the column.
ChangePasswordScreen::Row ChangePasswordScreen::addRow(const char* name)
{
    const QString base = QString::fromLatin1(name);
    auto* box = new QWidget;
    box->setObjectName(base + QStringLiteral("Row"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QStringLiteral("password"));
    options.obscure = true;
    auto* field = new TextFieldWidget(options);
    field->setObjectName(base + QStringLiteral("Field"));
    auto* toggle = new QToolButton;
    toggle->setObjectName(base + QStringLiteral("Toggle"));
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setIconSize({22, 22});
    toggle->setCursor(Qt::PointingHandCursor);
    showText(toggle, field->lineEdit(), false);
    // The connection's context is the field, so it is dropped together with the field.
    connect(toggle, &QToolButton::toggled, field,
        [toggle, field](bool shown) { showText(toggle, field->lineEdit(), shown); });
    line->addWidget(field, 1);
    line->addWidget(toggle, 0, Qt::AlignBottom);
    return {box, field, toggle};
}

bool ChangePasswordScreen::hasPassword() const
{
    const auto& user = m_context.user();
    // Only a flag equal to true counts; no user or any other flag value means a first password is
    // being set.
    return user && user->hasPassword == true;
}

void ChangePasswordScreen::showUser()
{
    m_current.box->setVisible(hasPassword());
    retranslate();
}

void ChangePasswordScreen::retranslate()
{
    appBar()->setTitle(translate(hasPassword() ? "change_password" : "set_password"));
    m_save->setText(translate("save"));
    m_current.field->setLabel(translate("current_password"));
    m_new.field->setLabel(translate("new_password"));
    m_confirm.field->setLabel(translate("confirm_new_password"));
}

QCoro::Task<void> ChangePasswordScreen::save()
{
    QPointer self(this);
    // Without a password the current text is sent as a null string, even if the hidden field still
    // holds text.
    QString current = hasPassword() ? m_current.field->text() : QString();
    QString next = m_new.field->text();
    QString confirm = m_confirm.field->text();
    // A failure is in the store's error state, shown by this screen; the fields keep their text.
    const ActionOutcome<bool> outcome
        = co_await m_users.changePassword(std::move(current), std::move(next), std::move(confirm));
    // The screen can be closed while the store answers, so the pointer is checked before any
    // member is touched; nothing else happens unless the outcome is ok and its value is true.
    if (!self || !outcome.ok() || !*outcome.value)
        co_return;
    for (const Row* row : {&m_current, &m_new, &m_confirm})
        row->field->setText(QString());
    // The account has a password from now on: the next change asks for it.
    const auto& user = m_context.user();
    if (user && user->hasPassword != true) {
        // A copy with the flag set is handed to the store as the signed-in user; the shared record
        // itself is not changed in place.
        auto updated = std::make_shared<User>(*user);
        updated->hasPassword = true;
        m_users.setAuthUser(std::move(updated));
    }
    CommonWidget::toast(translate("password_changed"), ToastTypes::success);
}
