#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;
class QPropertyAnimation;

enum class ToastTypes { success, error };

// The floating bar at the bottom of the window: icon, title and message on dark grey with a
// coloured bar at its left edge. It fades in, stays 3 s and fades out; a vertical swipe sends
// it away early. A window shows one banner at a time: a new one replaces the old. It is a
// window of its own above the program's windows, placed where it covers no dialog, so the
// message is seen and no press meant for a dialog's button lands on it. A press on it that is
// no swipe was meant for what lies under it: the banner goes and the click reaches that.
class NotificationBanner : public QFrame {
    Q_OBJECT
public:
    static constexpr int displayMsecs = 3000;
    static constexpr int slideMsecs = 1000;

    static NotificationBanner* show(
        QWidget* window, ToastTypes type, const QString& title, const QString& message);
    // The banner a window shows now, if any.
    static NotificationBanner* current(QWidget* window);

    ToastTypes type() const { return m_type; }
    QString title() const;
    QString message() const;
    QColor accentColor() const;

    void dismiss();
    // Another window of the program changed: the banner finds its place again.
    void windowChanged();
    // Stays until the person sends it away (a swipe, or a tap that also reaches what lies
    // beneath), for a message to be read at leisure.
    void keep() { m_timer.stop(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    NotificationBanner(
        QWidget* window, ToastTypes type, const QString& title, const QString& message);

    QRect restingGeometry() const;
    void slideIn();
    void passClickBeneath(QPointF globalPosition);

    ToastTypes m_type;
    QLabel* m_title;
    QLabel* m_message;
    QTimer m_timer;
    QPointer<QPropertyAnimation> m_animation;
    int m_pressY = 0;
    bool m_swiped = false;
    bool m_leaving = false;
    bool m_rounded = false;
    bool m_placing = false;
};

// Shows a non-empty text, ready to show (a Failure's text, a translated sentence), in an error
// banner on the window of the context once the current event is over. The window, not the
// screen: a sign-out may replace the screen before the banner's turn comes, and the person
// still needs to learn why.
void showErrorMessage(QWidget* context, const QString& message);
// The same for a warning under its own title that stays until the person sends it away.
void showLastingMessage(QWidget* context, const QString& title, const QString& message);
// That warning on `window` at once (a banner it shows now gives way to it); null without a
// window.
NotificationBanner* showLastingBanner(
    QWidget* window, const QString& title, const QString& message);
