#pragma once

#include <QCoro/QCoroTask>

// The repositories, each registered under its interface.
class RepositoryModule {
public:
    static QCoro::Task<void> configureRepositoryModuleInjection();
};
