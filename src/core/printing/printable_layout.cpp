#include "core/printing/printable_layout.h"

#include <QPainter>

QImage renderLayout(const PrintableLayout& layout)
{
    const QSize size = layout.size();
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    layout.paint(painter);
    painter.end();
    return image;
}
