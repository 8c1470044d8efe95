#pragma once

#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "utils/widgets/notification_banner.h"

class AppSession;
class QWidget;

class CommonWidget {
public:
    // Shows a banner on the application's window once the current event is over; no type means
    // an error. The message is shown as given (translated keys and all); an empty one shows
    // nothing.
    static void toast(const QString& message, std::optional<ToastTypes> type = std::nullopt);
};

// The failure texts this terminal makes (time-out keys, fixed fallbacks, a bare status code)
// become their translation; a back end's own message stays as it is.
QString shouldTranslateValue(const QString& value);
// A display name from the back end (a role's): its translation when the tables have the key
// tranKeyMaker makes of it, else the name as the back end wrote it.
QString translateDisplayName(const std::optional<QString>& displayName);

// For a screen's error observer: shows a non-empty message in an error banner on the screen's
// window and, for an "unauthenticated." answer, signs out and returns to the login screen.
void showErrorMessage(QWidget* context, AppSession& session, const QString& message);

// On "unauthenticated." (any letter case): signs out, forgets the stored sign-in and leaves the
// login screen alone on the navigation stack, so Back cannot return to the signed-out
// account's screens.
QCoro::Task<void> redirectIfUnauthenticated(AppSession& session, QString message);
