#pragma once

#include <QNetworkProxy>

// The application's proxies, with "no proxy" answered as "the application's proxy", for a
// QNetworkAccessManager to look its proxies up in.
//
// Qt reads the status line and headers of an HTTP answer one byte per read call from the socket
// of a connection it makes straight to the server, which it opens unbuffered: a system call for
// every byte of every answer's headers, about a tenth of the client's time in a catalogue
// download. A connection that Qt takes to go through a transparent proxy gets a buffered socket,
// and "the application's proxy" is such a proxy to it; the socket then resolves that entry to
// the application's setting, which is no proxy, and connects straight to the server as before.
// A proxy the application does set is answered as it is.
class BufferedDirectProxies final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(query);
        for (QNetworkProxy& proxy : proxies) {
            if (proxy.type() == QNetworkProxy::NoProxy)
                proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
        }
        return proxies;
    }
};
