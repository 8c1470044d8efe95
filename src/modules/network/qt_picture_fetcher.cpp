#include "core/http/picture_fetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "modules/network/buffered_direct_proxies.h"
#include "modules/network/network_parts.h"

namespace {

class QtPictureFetcher final : public PictureFetcher {
public:
    QtPictureFetcher() { m_network.setProxyFactory(new BufferedDirectProxies); }

    void fetch(const QUrl& url, QObject* context, Done done) override
    {
        QNetworkReply* reply = m_network.get(QNetworkRequest(url));
        QPointer<QObject> asker(context);
        QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, asker, done] {
            reply->deleteLater();
            if (!asker)
                return;
            if (reply->error() == QNetworkReply::NoError)
                done(reply->readAll());
            else
                done(std::nullopt);
        });
    }

private:
    QNetworkAccessManager m_network;
};

} // namespace

std::unique_ptr<PictureFetcher> makeQtPictureFetcher()
{
    return std::make_unique<QtPictureFetcher>();
}
