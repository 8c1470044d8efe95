#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QUrl>

// Downloads of pictures at the back end's addresses, shared by every view that shows one.
class PictureFetcher {
public:
    using Done = std::function<void(const std::optional<QByteArray>& bytes)>;

    virtual ~PictureFetcher() = default;

    // Downloads `url` and calls back with its bytes, or with nothing when they cannot be had.
    // The download goes with its asker: once `context` is gone it stops and there is no call back.
    virtual void fetch(const QUrl& url, QObject* context, Done done) = 0;
};

// Whether a picture may load from this address: http or https with a host. It holds for the
// first address and for every redirect.
bool isWebPictureAddress(const QUrl& url);

// The object graph's picture downloads. Only http and https addresses with a host load: an
// address from the back end never makes this program read a local file or open anything else;
// any other address, and every address while the network module is missing, answers nothing at
// once. The network module is loaded at the first download.
class WebPictureFetcher final : public PictureFetcher {
public:
    WebPictureFetcher();
    ~WebPictureFetcher() override;

    void fetch(const QUrl& url, QObject* context, Done done) override;

private:
    std::unique_ptr<PictureFetcher> m_link;
};
