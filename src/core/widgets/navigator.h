#pragma once

#include <QStackedWidget>
#include <QStringList>

// The stack of open screens. Screens move between each other by route name only; the top of
// the stack is the visible screen, and a screen taken off the stack is deleted.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    // The stack becomes this one screen.
    void setRoot(QWidget* screen, const QString& name);
    // Swaps the bottom screen and keeps the screens above it.
    void replaceRoot(QWidget* screen, const QString& name);

    // Builds the route's screen on top of the current one.
    QWidget* push(const QString& route);
    // Builds the route's screen in place of the current one.
    QWidget* replace(const QString& route);
    // Builds the route's screen and removes the screens below it down to the nearest one named
    // keepRoute; with an empty keepRoute every other screen goes.
    QWidget* pushAndRemoveUntil(const QString& route, const QString& keepRoute = {});
    // Removes the top screen unless it is the last one; tells whether it did.
    bool pop();

    bool canPop() const { return count() > 1; }
    QString currentRoute() const { return m_names.isEmpty() ? QString() : m_names.last(); }
    const QStringList& routeStack() const { return m_names; }

signals:
    void routeChanged(const QString& route);

private:
    void pushScreen(QWidget* screen, const QString& name);
    void removeAt(int index);

    QStringList m_names;
};
