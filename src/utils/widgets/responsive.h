#pragma once

#include <QWidget>

class QStackedLayout;

// Chooses between the narrow and the wide form of a screen part by the window's width: the
// wide form from 1100 pixels on, the narrow one below (also between 850 and 1100, where a
// screen is no longer "mobile").
class Responsive : public QWidget {
    Q_OBJECT
public:
    static constexpr int mobileBelow = 850;
    static constexpr int desktopFrom = 1100;

    // Both forms become children of this widget.
    Responsive(QWidget* narrow, QWidget* wide, QWidget* parent = nullptr);

    static bool isMobile(const QWidget* context);
    static bool isDesktop(const QWidget* context);

    bool showsWide() const;
    QWidget* narrow() const { return m_narrow; }
    QWidget* wide() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void choose();

    QWidget* m_narrow;
    QWidget* m_wide;
    QStackedLayout* m_layout;
};
