/*
 * Rebuilds the whole child tree on request: the hook registered with NavigationService queues one
 * rebuild on the event loop, which deletes the old child before building the new one.
 */
#include "app/restart_widget.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/navigation_service.h"

RestartWidget::RestartWidget(Builder buildChild, QWidget* parent)
    : QWidget(parent), m_buildChild(std::move(buildChild))
{
    setObjectName(QStringLiteral("restartWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    NavigationService::setRestart(this, [this] { scheduleRestart(); });
    rebuild();
}

void RestartWidget::scheduleRestart()
{
    // Repeated requests before the timer fires collapse into one rebuild and one restarted signal.
    if (m_restartPending)
        return;
    m_restartPending = true;
    QTimer::singleShot(0, this, [this] {
        m_restartPending = false;
        rebuild();
        emit restarted();
    });
}

void RestartWidget::rebuild()
{
    delete m_child;
    m_child = m_buildChild(this);
    layout()->addWidget(m_child);
}
