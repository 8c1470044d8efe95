/*
 * Paints a layout into a white RGB32 image at pixel ratio 1, scaled to a requested pixel width.
 */
#include "core/printing/printable_layout.h"

#include <cmath>

#include <QPainter>

QImage renderLayout(const PrintableLayout& layout, int width)
{
    const QSize natural = layout.size();
    if (natural.isEmpty())
        return {};
    // For example, width 384 on a 560-wide layout gives a scale of about 0.686, and a height of
    // 1000 becomes ceil(685.7) = 686 rows.
    const double scale = width > 0 ? double(width) / natural.width() : 1.0;
    const QSize size = width > 0 ? QSize(width, int(std::ceil(natural.height() * scale))) : natural;
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    // An image too large to allocate comes back null.
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    layout.paint(painter);
    painter.end();
    return image;
}
