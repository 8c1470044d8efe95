#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include "core/widgets/routes.h"

namespace test {

// While it lives, the named routes open as plain widgets (named after their route), so a test
// of navigation needs no object graph; the real screens come back when it is destroyed.
class PlainScreens {
public:
    explicit PlainScreens(const QStringList& routes)
    {
        QHash<QString, Routes::Builder> builders;
        for (const QString& route : routes)
            builders.insert(route, [route] {
                auto* screen = new QWidget;
                screen->setObjectName(route);
                return screen;
            });
        Routes::setStandIns(std::move(builders));
    }
    ~PlainScreens() { Routes::setStandIns({}); }
    PlainScreens(const PlainScreens&) = delete;
    PlainScreens& operator=(const PlainScreens&) = delete;
};

} // namespace test
