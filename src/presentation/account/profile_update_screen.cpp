/*
 * Builds the profile form from the signed-in user held by the current context: name, e-mail, phone
 * and a digits-only chat user id, with an info label and an optional help button. fill copies the
 * user's values into the fields once, at construction, and retranslate sets every visible text.
 * Saving builds a copy of the user with the edited values, puts it into the user store as the
 * signed-in user, then asks the store to send the profile and shows a toast on success.
 */
#include "presentation/account/profile_update_screen.h"
#include "presentation/context/current_context.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>

#include "build_settings.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/account/form_parts.h"
#include "presentation/user/store/user_store.h"
#include "utils/widgets/common_widget.h"

namespace {

// Makes an unparented field with an icon; the column's layout takes it over when it is added.
TextFieldWidget* field(const char* name, const char* icon)
{
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QString::fromLatin1(icon));
    auto* widget = new TextFieldWidget(options);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

ProfileUpdateScreen::ProfileUpdateScreen(QWidget* parent)
    : Screen(parent), m_users(locator.get<UserStore>()), m_context(locator.get<CurrentContext>()),
      m_save(FormParts::saveButton(this)), m_name(field("nameField", "person")),
      m_email(field("emailField", "email")), m_phone(field("phoneField", "phone")),
      m_telegram(field("telegramField", "chat")), m_info(new QLabel), m_help(new QPushButton)
{
    showBackButton();
    appBar()->addAction(m_save);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_telegram->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // The validator accepts digits only, the empty text included, so the field holds either
    // nothing or a decimal number.
    m_telegram->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), m_telegram->lineEdit()));

    m_info->setObjectName(QStringLiteral("telegramInfo"));
    m_info->setWordWrap(true);
    m_info->setContentsMargins(12, 0, 0, 0);
    m_help->setObjectName(QStringLiteral("telegramHelp"));
    m_help->setProperty("variant", QStringLiteral("text"));
    m_help->setIcon(AppIcons::icon(QStringLiteral("arrow_forward")));
    // Right to left puts the arrow icon after the button's text.
    m_help->setLayoutDirection(Qt::RightToLeft);
    m_help->setCursor(Qt::PointingHandCursor);
    // The help button shows only when the build gives a help address; openHelp checks the address
    // again before opening it.
    m_help->setVisible(!QStringLiteral(POS_TELEGRAM_ID_HELP_URL).isEmpty());

    QVBoxLayout* fields = FormParts::scrollingColumn(body(), 560);
    for (QWidget* widget : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_email),
             static_cast<QWidget*>(m_phone), static_cast<QWidget*>(m_telegram),
             static_cast<QWidget*>(m_info)})
        fields->addWidget(widget);
    fields->addWidget(m_help, 0, Qt::AlignLeft);
    fields->addStretch();

    watchErrors(m_users.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_help, &QPushButton::clicked, this, &ProfileUpdateScreen::openHelp);
    fill();
    retranslate();
}

void ProfileUpdateScreen::fill()
{
    const auto& user = m_context.user();
    if (!user)
        return;
    m_name->setText(user->name.value_or(QString()));
    m_email->setText(user->email.value_or(QString()));
    m_phone->setText(user->phone.value_or(QString()));
    // A stored id is shown as its decimal text, e.g. 123456 becomes "123456"; a missing id leaves
    // the field empty.
    m_telegram->setText(user->telegramUserId ? QString::number(*user->telegramUserId) : QString());
}

void ProfileUpdateScreen::retranslate()
{
    appBar()->setTitle(translate("update_profile"));
    m_save->setText(translate("save"));
    m_name->setLabel(translate("name"));
    m_email->setLabel(translate("email"));
    m_phone->setLabel(translate("phone"));
    m_telegram->setLabel(translate("telegram_user_id"));
    m_info->setText(translate("telegram_user_id_info"));
    m_help->setText(translate("how_to_get_telegram_id"));
}

void ProfileUpdateScreen::openHelp()
{
    // A failure to open the page is not shown: the button is a convenience.
    const QUrl page(QStringLiteral(POS_TELEGRAM_ID_HELP_URL));
    if (page.isValid() && !page.isEmpty())
        QDesktopServices::openUrl(page);
}

QCoro::Task<void> ProfileUpdateScreen::save()
{
    QPointer self(this);
    const auto& current = m_context.user();
    // Going through JSON gives a separate record, so fields the form does not edit are carried
    // over and the current user is not changed in place; with no user the record starts from an
    // empty object.
    Json written = current ? current->toJson() : Json::object();
    auto edited = std::make_shared<User>(User::fromJson(written));
    edited->name = m_name->text();
    edited->email = m_email->text();
    edited->phone = m_phone->text();
    bool isNumber = false;
    const qint64 id = m_telegram->text().toLongLong(&isNumber);
    // Empty text fails to parse and clears the id, while "42" gives 42; digit runs too long for a
    // 64-bit integer also fail and clear it.
    edited->telegramUserId = isNumber ? std::optional<qint64>(id) : std::nullopt;
    // The store is given the edited user first, since updateProfile takes no arguments and sends
    // what the store holds.
    m_users.setAuthUser(std::move(edited));
    // A failure is in the store's error state, shown by this screen; the edited values stay
    // in memory.
    const ActionOutcome<User> outcome = co_await m_users.updateProfile();
    // The screen may have closed while waiting, so the pointer is checked before the toast.
    if (!self || !outcome.ok())
        co_return;
    CommonWidget::toast(translate("profile_updated"), ToastTypes::success);
}
