#pragma once

#include <QCoro/QCoroTask>

// Every use case, each a singleton built with the repository of its group.
class UseCaseModule {
public:
    static QCoro::Task<void> configureUseCaseModuleInjection();
};
