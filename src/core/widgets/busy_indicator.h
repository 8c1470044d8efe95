/*
 * A timer-driven arc that turns only while setRunning(true) is in effect.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A spinning arc for work in progress.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    // Takes effect at the next paint; no update is requested.
    void setColor(const QColor& color) { m_color = color; }
    void setRunning(bool running);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    QColor m_color;
    int m_angle = 0;
};
