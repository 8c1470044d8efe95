#pragma once

#include "platform/connectivity.h"

// Reports exactly what a test tells it to; says when it is started.
class FakeConnectivity final : public Connectivity {
    Q_OBJECT
public:
    using Connectivity::Connectivity;
    void start() override;
    void report(ConnectivityResult result) { emit connectivityChanged(result); }

signals:
    void started();
};
