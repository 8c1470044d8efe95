#pragma once

#include <QObject>

// What a connectivity notification reports.
enum class ConnectivityResult { None, Wifi, Ethernet, Mobile, Other };

// The stream of connectivity changes. Every notification that reports a network, also a
// move from one network to another, is a notification of its own.
class Connectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void connectivityChanged(ConnectivityResult result);
};

// The system's view through QNetworkInformation. Where the platform offers no backend the
// network counts as present and no notification ever comes.
class SystemConnectivity final : public Connectivity {
    Q_OBJECT
public:
    explicit SystemConnectivity(QObject* parent = nullptr);

private:
    void report();
};

// Reports exactly what a test tells it to.
class FakeConnectivity final : public Connectivity {
    Q_OBJECT
public:
    using Connectivity::Connectivity;
    void report(ConnectivityResult result) { emit connectivityChanged(result); }
};
