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

    // Starts watching; the program calls it once its first screen has been painted. Until a
    // notification says otherwise the network counts as present.
    virtual void start() { }

signals:
    void connectivityChanged(ConnectivityResult result);
};

// The system's view through QNetworkInformation, whose backend (with the system libraries it
// loads) is loaded by start(). A network found missing then is reported at once. Where the
// platform offers no backend the network counts as present and no notification ever comes.
class SystemConnectivity final : public Connectivity {
    Q_OBJECT
public:
    using Connectivity::Connectivity;

    void start() override;

private:
    void report();

    bool m_started = false;
};

// Reports exactly what a test tells it to; says when it is started.
class FakeConnectivity final : public Connectivity {
    Q_OBJECT
public:
    using Connectivity::Connectivity;
    void start() override { emit started(); }
    void report(ConnectivityResult result) { emit connectivityChanged(result); }

signals:
    void started();
};
