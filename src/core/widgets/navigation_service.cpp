#include "core/widgets/navigation_service.h"

#include <QPointer>

#include "core/widgets/navigator.h"

namespace {

QPointer<Navigator>& current()
{
    static QPointer<Navigator> navigator;
    return navigator;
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
