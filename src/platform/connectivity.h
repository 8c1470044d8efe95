#pragma once

#include <memory>

#include <QObject>

// What a connectivity notification reports.
enum class ConnectivityResult { None, Wifi, Ethernet, Mobile, Other };

// The stream of connectivity changes. Every notification that reports a network, also a
// move from one network to another, is a notification of its own.
class Connectivity : public QObject {
    Q_OBJECT
public:
    explicit Connectivity(QObject* parent = nullptr) : QObject(parent)
    {
        connect(this, &Connectivity::connectivityChanged, this,
            [this](ConnectivityResult result) { m_last = result; });
    }

    // Starts watching; the program calls it once its first screen has been painted. Until a
    // notification says otherwise the network counts as present.
    virtual void start() { }
    // What the last notification reported: a screen tree built again after it (an in-app
    // restart) starts from the same state.
    bool hasConnection() const { return m_last != ConnectivityResult::None; }
    // What a request to the back end showed of the network: an answer came (`reached`), or no
    // connection could be made. The system's own view lags behind either way (a network back
    // for minutes before it says so, a route gone without a word): a notification goes out when
    // this differs from the last one.
    void requestReached(bool reached);

signals:
    void connectivityChanged(ConnectivityResult result);

private:
    ConnectivityResult m_last = ConnectivityResult::Other;
};

// The system's view through QNetworkInformation, in the network module: start() loads the
// module, and its backend with the system libraries that loads. A network found missing then is
// reported at once. Where the platform offers no backend the network counts as present and no
// notification ever comes; without the network module there is no connection.
class SystemConnectivity final : public Connectivity {
    Q_OBJECT
public:
    explicit SystemConnectivity(QObject* parent = nullptr);
    ~SystemConnectivity() override;

    void start() override;

private:
    std::unique_ptr<Connectivity> m_link;
    bool m_started = false;
};
