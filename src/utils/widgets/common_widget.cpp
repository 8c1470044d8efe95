#include "utils/widgets/common_widget.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/async/detach.h"
#include "core/session/app_session.h"
#include "utils/app_localizations.h"
#include "utils/widgets/navigation_service.h"
#include "utils/widgets/navigator.h"
#include "utils/widgets/routes.h"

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
    static const QStringList keys {QStringLiteral("send_timeout"),
        QStringLiteral("receive_timeout"), QStringLiteral("connection_timeout"),
        QStringLiteral("request_outcome_unknown"), QStringLiteral("local_storage_full"),
        QStringLiteral("missing_record_id")};
    return keys.contains(value) ? translate(value) : value;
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
