#pragma once

#include <QCoro/QCoroTask>

// The connectivity stream, the HTTP client with its interceptors, and the API classes.
class NetworkModule {
public:
    static QCoro::Task<void> configureNetworkModuleInjection();
};
