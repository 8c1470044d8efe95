#pragma once

#include <optional>

#include <QString>

#include "utils/widgets/notification_banner.h"

class QWidget;

class CommonWidget {
public:
    // Shows a banner on the application's window once the current event is over; no type means
    // an error. The message is shown as given (translated keys and all); an empty one shows
    // nothing.
    static void toast(const QString& message, std::optional<ToastTypes> type = std::nullopt);
};

// A display name from the back end (a role's): its translation when the tables have the key
// tranKeyMaker makes of it, else the name as the back end wrote it.
QString translateDisplayName(const std::optional<QString>& displayName);
