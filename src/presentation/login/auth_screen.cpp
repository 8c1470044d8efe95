/*
 * Forms the base of the sign-in and registration screens: a centred card with the app icon, into
 * which subclasses add fields and buttons through addField and addButtons. Each field is recorded
 * with its hint key and icon name, so retranslateFields can set the hints again after a language
 * change and refreshIcons can recolour the icons when dark mode changes. The user store's errors
 * are watched from the start. showError and enterStoreList both wait until the current event is
 * over, through zero-delay timers, and enterStoreList schedules its move only once.
 */
#include "presentation/login/auth_screen.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/store/form_store.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/buttons.h"
#include "core/widgets/centered_card.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/setting/store/theme_store.h"
#include "presentation/user/store/user_store.h"
#include "utils/widgets/notification_banner.h"

AuthScreen::AuthScreen(QWidget* parent)
    : Screen(parent), m_userStore(locator.get<UserStore>()),
      m_themeStore(locator.get<ThemeStore>()), m_formStore(locator.create<FormStore>()),
      m_body(new CenteredCard(400, this))
{
    appBar()->hide();
    body()->addWidget(m_body, 1);
    // The icon goes in first, so every field and button added later sits below it.
    m_body->column()->addWidget(new AppIconWidget(m_body->card()));

    watchErrors(m_userStore.errorStore());
    connect(&m_themeStore, &ThemeStore::darkModeChanged, this, &AuthScreen::refreshIcons);
}

AuthScreen::~AuthScreen() = default;

TextFieldWidget* AuthScreen::addField(const QString& objectName, const char* hintKey,
    const QString& icon, bool obscure, int maxLength)
{
    TextFieldWidget::Options options;
    // The icon is tinted for the current theme here; refreshIcons tints it again on later theme
    // changes.
    options.icon
        = AppIcons::icon(icon, roleColor(ColorRole::contrastText, m_themeStore.darkMode()));
    options.hint = translate(hintKey);
    options.obscure = obscure;
    options.maxLength = maxLength;
    auto* field = new TextFieldWidget(options, m_body->card());
    field->setObjectName(objectName);
    m_body->column()->addWidget(field);
    // The record is what lets retranslateFields and refreshIcons reach each field later.
    m_fields.push_back({field, hintKey, icon});
    return field;
}

void AuthScreen::addButtons(RoundedButtonWidget* main, QPushButton* text)
{
    text->setProperty("variant", QStringLiteral("link"));
    text->setCursor(Qt::PointingHandCursor);
    m_body->column()->addSpacing(8);
    m_body->column()->addWidget(main);
    m_body->column()->addWidget(text, 0, Qt::AlignHCenter);
}

void AuthScreen::retranslateFields()
{
    for (const Field& field : m_fields)
        field.widget->setHint(translate(field.hintKey));
}

void AuthScreen::refreshIcons()
{
    const QColor color = roleColor(ColorRole::contrastText, m_themeStore.darkMode());
    for (const Field& field : m_fields) {
        // The first action on the line edit is taken as the field's icon; a field with no actions
        // is skipped.
        const QList<QAction*> actions = field.widget->lineEdit()->actions();
        if (!actions.isEmpty())
            actions.first()->setIcon(AppIcons::icon(field.icon, color));
    }
}

void AuthScreen::showError(const QString& text)
{
    if (text.isEmpty())
        return;
    // The banner is shown on the window once the current event has finished.
    QTimer::singleShot(0, this, [this, text] {
        NotificationBanner::show(window(), ToastTypes::error, translate("error"), text);
    });
}

void AuthScreen::enterStoreList()
{
    // m_leaving makes repeated calls schedule startOver only once.
    if (m_leaving)
        return;
    m_leaving = true;
    QTimer::singleShot(0, this, [] { startOver(Routes::storeList); });
}
