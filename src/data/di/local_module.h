#pragma once

#include <QCoro/QCoroTask>

// Storage on the terminal: preferences, the local database file and its data sources.
class LocalModule {
public:
    static QCoro::Task<void> configureLocalModuleInjection();
};
