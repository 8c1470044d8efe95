/*
 * Checks a picture address, then passes the download to a fetcher from the network services, got
 * through networkPart with m_link as its holder.
 */
#include "core/http/picture_fetcher.h"

#include "core/modules/network_services.h"

WebPictureFetcher::WebPictureFetcher() = default;

WebPictureFetcher::~WebPictureFetcher() = default;

bool isWebPictureAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    return url.isValid() && web && !url.host().isEmpty();
}

void WebPictureFetcher::fetch(const QUrl& url, QObject* context, Done done)
{
    if (!isWebPictureAddress(url)) {
        done(std::nullopt);
        return;
    }
    PictureFetcher* link
        = networkPart(m_link, [](NetworkServices& services) { return services.pictureFetcher(); });
    // Without that fetcher the callback runs at once with nothing, as it does for a refused
    // address.
    if (!link) {
        done(std::nullopt);
        return;
    }
    link->fetch(url, context, std::move(done));
}
