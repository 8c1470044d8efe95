/*
 * Shows a record's picture and keeps one process-wide cache of pictures fetched by address. The
 * constructor uses the picture this program wrote, else fetches by address, else shows the
 * placeholder. RecordImage::load answers from the cache at once, or sets Loading and waits for a
 * callback that sets Shown or Failed and repaints. webPictures::load answers with a null image
 * when no PictureFetcher is registered.
 */
#include "core/widgets/record_image.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "core/di/service_locator.h"
#include "core/files/local_pictures.h"
#include "core/http/picture_fetcher.h"
#include "core/theme/color_roles.h"
#include "core/widgets/svg_icons.h"

namespace {

QCache<QString, QImage>& cache()
{
    // QCache owns the inserted copies and evicts the least recently used ones beyond a total cost
    // of 64; each insert here costs 1, so at most 64 pictures stay.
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
    // The placeholder fills in only when nothing decoded and no fetch is pending; a fetch that
    // fails later sets Failed, and the error mark is drawn instead.
    if (m_image.isNull() && m_state == State::Shown)
        m_image = placeholder();
}

void RecordImage::load(const QString& url)
{
    if (const std::optional<QImage> cached = webPictures::cached(url)) {
        m_image = *cached;
        return;
    }
    m_state = State::Loading;
    webPictures::load(url, this, [this](const QImage& image) {
        m_state = image.isNull() ? State::Failed : State::Shown;
        if (!image.isNull())
            m_image = image;
        update();
    });
}

std::optional<QImage> webPictures::cached(const QString& url)
{
    if (const QImage* image = cache().object(url))
        return *image;
    return std::nullopt;
}

void webPictures::load(
    const QString& url, QObject* context, std::function<void(const QImage&)> done)
{
    if (const std::optional<QImage> image = cached(url)) {
        done(*image);
        return;
    }
    if (!locator.isRegistered<PictureFetcher>()) {
        done(QImage());
        return;
    }
    locator.get<PictureFetcher>().fetch(
        QUrl(url), context, [url, done](const std::optional<QByteArray>& bytes) {
            QImage image;
            if (bytes)
                image.loadFromData(*bytes);
            if (!image.isNull())
                cache().insert(url, new QImage(image));
            done(image);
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
        // A fixed three-quarter arc in the middle half of the widget; Qt angles are in sixteenths
        // of a degree, here starting at 12 o'clock and running clockwise.
        painter.drawArc(
            area.adjusted(width() / 4.0, height() / 4.0, -width() / 4.0, -height() / 4.0), 90 * 16,
            -270 * 16);
        return;
    }
    if (m_state == State::Failed) {
        const int side = std::min(width(), height()) / 2;
        painter.drawPixmap(QPointF(area.center().x() - side / 2.0, area.center().y() - side / 2.0),
            AppIcons::pixmap(
                QStringLiteral("close"), roleColor(ColorRole::danger), side, devicePixelRatioF()));
        return;
    }
    // Scaled to cover, the middle kept.
    const QSizeF scaled
        = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.center().x() - scaled.width() / 2,
        area.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter.drawImage(target, m_image);
}
