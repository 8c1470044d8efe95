#include "utils/widgets/common_widget.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/session/app_session.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/navigator.h"
#include "core/widgets/routes.h"

void CommonWidget::toast(const QString& message, std::optional<ToastTypes> type)
{
    QTimer::singleShot(0, [message, type] {
        if (message.isEmpty())
            return;
        Navigator* navigator = NavigationService::navigator();
        if (!navigator)
            return;
        if (type == ToastTypes::success)
            NotificationBanner::show(
                navigator->window(), ToastTypes::success, translate("success"), message);
        else
            NotificationBanner::show(
                navigator->window(), ToastTypes::error, translate("error"), message);
    });
}

QString shouldTranslateValue(const QString& value)
{
    // The failure texts made on this terminal: keys, and the fixed English fallbacks (their own
    // keys in the tables). A back end's own message is shown as it came.
    static const QStringList keys {QStringLiteral("send_timeout"),
        QStringLiteral("receive_timeout"), QStringLiteral("connection_timeout"),
        QStringLiteral("request_outcome_unknown"), QStringLiteral("order_outcome_unknown"),
        QStringLiteral("local_storage_full"), QStringLiteral("missing_record_id"),
        QStringLiteral("Unexpected error occurred"), QStringLiteral("Incorrect certificate"),
        QStringLiteral("Request to API server was cancelled")};
    if (keys.contains(value))
        return translate(value);
    static const QString invalidStatus = QStringLiteral("Received invalid status code: ");
    if (value.startsWith(invalidStatus)) {
        bool isNumber = false;
        const int code = value.mid(invalidStatus.size()).toInt(&isNumber);
        if (isNumber)
            return translate("invalid_status_code", {{QStringLiteral("code"), code}});
    }
    return value;
}

QString translateDisplayName(const std::optional<QString>& displayName)
{
    const QString key = tranKeyMaker(displayName);
    if (AppLocalizations::current().localizedStrings().contains(key))
        return translate(key);
    // A name the tables do not know is shown in the back end's own wording, not as a key.
    return displayName.value_or(QString()).trimmed();
}

void showErrorMessage(QWidget* context, AppSession& session, const QString& message)
{
    detach(redirectIfUnauthenticated(session, message));
    if (message.isEmpty() || !context)
        return;
    // The window, not the screen: an unauthenticated message replaces the screen before the
    // banner's turn comes, and the person still needs to learn why they were signed out.
    QPointer<QWidget> target(context->window());
    QTimer::singleShot(0, target, [target, message] {
        if (target)
            NotificationBanner::show(
                target, ToastTypes::error, translate("error"), shouldTranslateValue(message));
    });
}

QCoro::Task<void> redirectIfUnauthenticated(AppSession& session, QString message)
{
    if (message.toLower() != QLatin1String("unauthenticated."))
        co_return;
    co_await session.logout();
    co_await session.forgetStoredSignIn();
    if (Navigator* navigator = NavigationService::navigator())
        navigator->pushAndRemoveUntil(Routes::login);
}
