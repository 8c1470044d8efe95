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
    if (!m_link) {
        if (NetworkServices* services = networkServices())
            m_link = services->pictureFetcher();
    }
    if (!m_link) {
        done(std::nullopt);
        return;
    }
    m_link->fetch(url, context, std::move(done));
}
