/*
 * Downloads a picture over Qt Network and hands its bytes, or nothing on failure, to the callback.
 * Each fetch starts a GET whose redirects wait for approval: a target that isWebPictureAddress
 * accepts, resolved against the current address, goes on, and any other aborts the reply.
 * Destroying the asking object aborts the download, and the finished handler leaves the callback
 * uncalled once that object is gone.
 */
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
        // Every hop is held to the rule of the first address: a redirect elsewhere than http or
        // https (a local file) ends the download.
        QNetworkRequest request(url);
        request.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        QNetworkReply* reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
            if (isWebPictureAddress(reply->url().resolved(target)))
                emit reply->redirectAllowed();
            else
                reply->abort();
        });
        QPointer<QObject> asker(context);
        QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
        // Runs on success, failure and abort alike; deleteLater frees the reply only after this
        // handler returns, so reading it here is still valid.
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
