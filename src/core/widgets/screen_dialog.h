#pragma once

#include <QDialog>

class Screen;

// A screen shown as a full-window dialog over another screen (a form opened from the sale
// screen to add a record there), instead of being pushed by route. The screen closes it with
// Screen::closeScreen(), which pops the route otherwise. Deleted after it closes.
class ScreenDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the screen; covers the window of `parent` with no inset.
    ScreenDialog(Screen* screen, QWidget* parent);

    Screen* screen() const { return m_screen; }

    // Opens the dialog window-modal and returns at once.
    static ScreenDialog* open(Screen* screen, QWidget* parent);

private:
    Screen* m_screen;
};
