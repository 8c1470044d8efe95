#include "core/widgets/record_image.h"

#include <QCache>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "core/di/service_locator.h"
#include "core/widgets/svg_icons.h"
#include "utils/local_pictures.h"

namespace {

QCache<QString, QImage>& cache()
{
    static QCache<QString, QImage> images(64);
    return images;
}

QImage placeholder()
{
    static const QImage image(QStringLiteral(":/assets/images/image-holder.jpeg"));
    return image;
}

} // namespace

RecordImage::RecordImage(const std::optional<QString>& imageUpload,
    const std::optional<QString>& imageUrl, QSize size, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(size);
    // Only a picture this program wrote is read from disk; a path from elsewhere is ignored.
    if (const auto bytes = localPictures::readOwnPicture(imageUpload))
        m_image.loadFromData(*bytes);
    else if (imageUrl && !imageUrl->isEmpty())
        load(*imageUrl);
    if (m_image.isNull() && m_state == State::Shown)
        m_image = placeholder();
}

RecordImage::~RecordImage()
{
    if (m_reply)
        m_reply->abort();
}

void RecordImage::load(const QString& url)
{
    if (const QImage* cached = cache().object(url)) {
        m_image = *cached;
        return;
    }
    // Only pictures on the web: an address from the back end must never make this program
    // read a local file ("file:", "qrc:") or anything else its network stack would open.
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!address.isValid() || !web || address.host().isEmpty()
        || !locator.isRegistered<QNetworkAccessManager>()) {
        m_state = State::Failed;
        return;
    }
    m_state = State::Loading;
    m_reply = locator.get<QNetworkAccessManager>().get(QNetworkRequest(address));
    connect(m_reply, &QNetworkReply::finished, this, [this, url, reply = m_reply.data()] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->readAll());
        if (image.isNull()) {
            m_state = State::Failed;
        } else {
            cache().insert(url, new QImage(image));
            m_image = image;
            m_state = State::Shown;
        }
        update();
    });
}

void RecordImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    QPainterPath clip;
    clip.addRoundedRect(area, width() / 5.0, width() / 5.0);
    painter.setClipPath(clip);
    if (m_state == State::Loading) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawArc(
            area.adjusted(width() / 4.0, height() / 4.0, -width() / 4.0, -height() / 4.0), 90 * 16,
            -270 * 16);
        return;
    }
    if (m_state == State::Failed) {
        const int side = std::min(width(), height()) / 2;
        painter.drawPixmap(QPointF(area.center().x() - side / 2.0, area.center().y() - side / 2.0),
            AppIcons::pixmap(
                QStringLiteral("close"), QColor(0xE5, 0x39, 0x35), side, devicePixelRatioF()));
        return;
    }
    // Scaled to cover, the middle kept.
    const QSizeF scaled
        = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.center().x() - scaled.width() / 2,
        area.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter.drawImage(target, m_image);
}
