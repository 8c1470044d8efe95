/*
 * A banner shortcut for any code, and translation lookup for back-end display names. toast defers
 * to the event loop and finds the window through NavigationService.
 */
#include "utils/widgets/common_widget.h"

#include <QTimer>

#include "core/i18n/app_localizations.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/navigator.h"

void CommonWidget::toast(const QString& message, std::optional<ToastTypes> type)
{
    // Captures by value, since the caller's strings may be gone when the timer fires; a missing
    // navigator then drops the message.
    QTimer::singleShot(0, [message, type] {
        if (message.isEmpty())
            return;
        Navigator* navigator = NavigationService::navigator();
        if (!navigator)
            return;
        // Any type other than success, including none, draws the error style and title.
        if (type == ToastTypes::success)
            NotificationBanner::show(
                navigator->window(), ToastTypes::success, translate("success"), message);
        else
            NotificationBanner::show(
                navigator->window(), ToastTypes::error, translate("error"), message);
    });
}

QString translateDisplayName(const std::optional<QString>& displayName)
{
    const QString key = tranKeyMaker(displayName);
    if (AppLocalizations::current().localizedStrings().contains(key))
        return translate(key);
    // A name the tables do not know is shown in the back end's own wording, not as a key.
    return displayName.value_or(QString()).trimmed();
}
