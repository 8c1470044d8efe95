/*
 * Gathers the dispatcher's not-printed sentences into one lasting banner on the host's window.
 * Showing waits for a zero-delay timer, so failures that arrive in one event turn share a banner.
 */
#include "presentation/printing/print_failure_notice.h"

#include <QTimer>
#include <QWidget>

#include "core/i18n/app_localizations.h"
#include "presentation/printing/print_dispatcher.h"

PrintFailureNotice::PrintFailureNotice(PrintDispatcher& dispatcher, QWidget* host)
    : QObject(host), m_host(host)
{
    connect(&dispatcher, &PrintDispatcher::notPrinted, this, &PrintFailureNotice::tell);
}

void PrintFailureNotice::tell(const QString& line)
{
    // The banner counts as still shown only while it exists and is the window's current one. A
    // dismissed or replaced banner makes the next failure start a fresh list.
    const bool stillShown
        = m_banner && NotificationBanner::current(m_host->window()) == m_banner.data();
    if (!m_scheduled && !stillShown)
        m_lines.clear();
    m_lines.append(line);
    if (m_scheduled)
        return;
    // Once the current event is over, as every message: failures that end together make one.
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        m_banner = showLastingBanner(
            m_host->window(), translate("not_printed"), m_lines.join(QLatin1Char('\n')));
    });
}
