/*
 * Steps an arc's angle on a timer and redraws it.
 */
#include "core/widgets/busy_indicator.h"

#include <QPainter>

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent), m_color(palette().highlight().color())
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 8 degrees each 16 ms tick: one turn in 45 ticks, 720 ms.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void BusyIndicator::setRunning(bool running)
{
    if (running)
        m_timer.start();
    else
        m_timer.stop();
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int pen = std::max(2, width() / 10);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt angles are sixteenths of a degree: a 270-degree arc, its start moving clockwise as
    // m_angle grows.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}
