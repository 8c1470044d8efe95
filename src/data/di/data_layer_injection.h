#pragma once

#include <QCoro/QCoroTask>

class DataLayerInjection {
public:
    // The local module, then the network module, then the repositories.
    static QCoro::Task<void> configureDataLayerInjection();
};
