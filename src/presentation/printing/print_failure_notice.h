#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "utils/widgets/notification_banner.h"

class PrintDispatcher;
class QWidget;

// Tells the cashier, on the window of `host`, of each printout that did not reach its printer:
// one lasting message under "Not printed", a line per printout. A failure while that message
// shows joins it, so one never hides another; one the cashier sent away is not shown again.
// Owned by `host`.
class PrintFailureNotice : public QObject {
    Q_OBJECT
public:
    PrintFailureNotice(PrintDispatcher& dispatcher, QWidget* host);

private:
    void tell(const QString& line);

    QWidget* m_host;
    QStringList m_lines;
    QPointer<NotificationBanner> m_banner;
    bool m_scheduled = false;
};
