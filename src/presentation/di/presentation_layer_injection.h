/*
 * A single static coroutine that sets up the presentation layer's dependencies.
 */
#pragma once

#include <QCoro/QCoroTask>

class PresentationLayerInjection {
public:
    static QCoro::Task<void> configurePresentationLayerInjection();
};
