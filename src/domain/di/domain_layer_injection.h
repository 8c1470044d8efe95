/*
 * Declares the domain layer's single setup entry point, a static awaitable that needs no instance.
 */
#pragma once

#include <QCoro/QCoroTask>

class DomainLayerInjection {
public:
    static QCoro::Task<void> configureDomainLayerInjection();
};
