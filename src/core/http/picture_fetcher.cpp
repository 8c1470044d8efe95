#include "core/http/picture_fetcher.h"

#include "core/modules/network_services.h"

WebPictureFetcher::WebPictureFetcher() = default;

WebPictureFetcher::~WebPictureFetcher() = default;

void WebPictureFetcher::fetch(const QUrl& url, QObject* context, Done done)
{
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!url.isValid() || !web || url.host().isEmpty()) {
        done(std::nullopt);
        return;
    }
    PictureFetcher* link
        = networkPart(m_link, [](NetworkServices& services) { return services.pictureFetcher(); });
    if (!link) {
        done(std::nullopt);
        return;
    }
    link->fetch(url, context, std::move(done));
}
