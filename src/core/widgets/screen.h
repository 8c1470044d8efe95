#pragma once

#include <QWidget>

class AppBar;
class ErrorStore;
class QMenu;
class QToolButton;
class QVBoxLayout;

// The base of every screen: the page look, an app bar (its back button pops this screen),
// a body below it, navigation by route constants, error watching and the floating add button.
//
// A screen's constructor stays short: build, connect, then call retranslate() as its last
// line. retranslate() sets every text the screen shows from the translation tables; the base
// calls it again on every language change.
//
//     XScreen::XScreen(QWidget* parent) : Screen(parent), m_store(locator.get<XStore>())
//     {
//         showBackButton();
//         body()->addWidget(...);
//         watchErrors(m_store.errorStore());
//         connect(&m_store, &XStore::xChanged, this, &XScreen::showX);
//         retranslate();
//     }
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);

    AppBar* appBar() const { return m_appBar; }

protected:
    // Sets every visible text; called by the subclass at the end of its constructor and by the
    // base on each language change.
    virtual void retranslate() = 0;

    QVBoxLayout* body() const { return m_body; }
    void showBackButton();

    // Route names come from Routes (app/routes.h); a screen never builds another screen.
    static void navigate(const QString& route);
    static void replaceWith(const QString& route);
    static void goBack();
    // Opens the route alone on the stack: Back leads to no earlier screen.
    static void startOver(const QString& route);
    // Leaves this screen: closes the ScreenDialog it is shown in, else pops its route.
    void closeScreen();

    // Shows each failure of the store in an error banner (the sign-out on an unauthenticated
    // answer happens elsewhere, once). The one way a screen shows a store's errors.
    void watchErrors(ErrorStore& errors);

public:
    // How watchErrors shows a failure's text: the banner module above this layer installs its
    // error banner when it is loaded (utils/widgets/notification_banner.cpp).
    using FailureDisplay = void (*)(QWidget* context, const QString& text);
    static void setFailureDisplay(FailureDisplay display);

protected:
    // The round add button at the bottom right, above everything else on the screen.
    QToolButton* addFloatingButton(const QString& objectName);

    // A menu button (three dots) at the end of the app bar; the screen fills the menu, each
    // entry a QAction with an objectName.
    QMenu* addMenuButton(const QString& objectName);

    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFloatingButton();

    AppBar* m_appBar;
    QVBoxLayout* m_body;
    QToolButton* m_floating = nullptr;
};
