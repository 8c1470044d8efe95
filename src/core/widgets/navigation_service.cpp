/*
 * Keeps the navigator and a restart callback in function-local statics. Both are held through
 * QPointer, so a destroyed navigator or owner reads as null.
 */
#include "core/widgets/navigation_service.h"

#include <QPointer>

#include "core/widgets/navigator.h"

namespace {

QPointer<Navigator>& current()
{
    static QPointer<Navigator> navigator;
    return navigator;
}

struct Restart {
    QPointer<QObject> owner;
    std::function<void()> run;
};

Restart& restart()
{
    static Restart registered;
    return registered;
}

} // namespace

Navigator* NavigationService::navigator()
{
    return current().data();
}

void NavigationService::setNavigator(Navigator* navigator)
{
    current() = navigator;
}

void NavigationService::restartApp()
{
    const Restart& registered = restart();
    // The restart runs only while its owner lives and a callback was given; otherwise nothing
    // happens.
    if (registered.owner && registered.run)
        registered.run();
}

void NavigationService::setRestart(QObject* owner, std::function<void()> run)
{
    restart() = {owner, std::move(run)};
}
