#include "app/restart_widget.h"

#include <QTimer>
#include <QVBoxLayout>

RestartWidget::RestartWidget(Builder buildChild, QWidget* parent)
    : QWidget(parent), m_buildChild(std::move(buildChild))
{
    setObjectName(QStringLiteral("restartWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void RestartWidget::restartApp(QWidget* context)
{
    for (QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* container = qobject_cast<RestartWidget*>(widget)) {
            container->scheduleRestart();
            return;
        }
    }
}

void RestartWidget::scheduleRestart()
{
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
