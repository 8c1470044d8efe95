/*
 * Stack pages and m_names, the route names by index, change together: pushScreen and replaceRoot
 * add to both, removeAt takes from both, and routeChanged names the route that ends on top.
 */
#include "core/widgets/navigator.h"

#include "core/widgets/routes.h"

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
}

void Navigator::setRoot(QWidget* screen, const QString& name)
{
    while (count() > 0)
        removeAt(count() - 1);
    pushScreen(screen, name);
}

void Navigator::replaceRoot(QWidget* screen, const QString& name)
{
    if (count() == 0) {
        pushScreen(screen, name);
        return;
    }
    // Inserting at index 0 moves the old root to index 1, where it is removed; routeChanged fires
    // only when the new root is also the top.
    insertWidget(0, screen);
    m_names.insert(0, name);
    removeAt(1);
    if (count() == 1)
        emit routeChanged(name);
}

QWidget* Navigator::push(const QString& route)
{
    QWidget* screen = Routes::build(route);
    pushScreen(screen, route);
    return screen;
}

QWidget* Navigator::replace(const QString& route)
{
    QWidget* screen = Routes::build(route);
    if (count() > 0)
        removeAt(count() - 1);
    pushScreen(screen, route);
    return screen;
}

QWidget* Navigator::pushAndRemoveUntil(const QString& route, const QString& keepRoute)
{
    QWidget* screen = Routes::build(route);
    // Removes screens from the top until the top is named keepRoute. With stack [home, list, item]
    // and keepRoute "home", home stays and the new screen goes above it. A keepRoute not in the
    // stack empties it.
    while (count() > 0 && (keepRoute.isEmpty() || m_names.last() != keepRoute))
        removeAt(count() - 1);
    pushScreen(screen, route);
    return screen;
}

bool Navigator::pop()
{
    if (!canPop())
        return false;
    removeAt(count() - 1);
    setCurrentIndex(count() - 1);
    emit routeChanged(m_names.last());
    return true;
}

void Navigator::pushScreen(QWidget* screen, const QString& name)
{
    addWidget(screen);
    m_names.append(name);
    setCurrentWidget(screen);
    emit routeChanged(name);
}

void Navigator::removeAt(int index)
{
    QWidget* screen = widget(index);
    removeWidget(screen);
    m_names.removeAt(index);
    // The screen may be the sender of the signal that led here; delete it once that is over.
    screen->hide();
    screen->deleteLater();
}
