/*
 * Draws each AppIcon from inline SVG shape markup in a given stroke colour, collecting renders at
 * four sizes into one QIcon.
 */
#include "core/widgets/app_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// Shapes on a 24 x 24 grid, stroked with "C".
const char* shapeOf(AppIcon icon)
{
    // Gives the shape markup only; render() wraps it in the svg element that sets the stroke.
    switch (icon) {
    case AppIcon::person:
        return "<circle cx='12' cy='8' r='4'/><path d='M4 20c0-4 3.6-6.5 8-6.5s8 2.5 8 6.5'/>";
    case AppIcon::lock:
        return "<rect x='5' y='10.5' width='14' height='10' rx='2'/>"
               "<path d='M8 10.5V7.5a4 4 0 0 1 8 0v3'/><circle cx='12' cy='15.5' r='1.2'/>";
    case AppIcon::phone:
        return "<rect x='7' y='3' width='10' height='18' rx='2'/><path d='M11 18h2'/>";
    case AppIcon::email:
        return "<rect x='3' y='5.5' width='18' height='13' rx='2'/><path d='M3.5 6.5l8.5 6.5 "
               "8.5-6.5'/>";
    case AppIcon::chat:
        return "<path d='M4 5h16v11H9l-5 4z'/><path d='M8 9.5h8M8 12.5h5'/>";
    case AppIcon::refresh:
        return "<path d='M19 12a7 7 0 1 1-2.05-4.95'/><path d='M19 4.5v4h-4'/>";
    case AppIcon::logout:
        return "<path d='M10 4H5v16h5'/><path d='M10 12h10M16 8l4 4-4 4'/>";
    case AppIcon::add:
        return "<path d='M12 5v14M5 12h14'/>";
    case AppIcon::close:
        return "<path d='M6 6l12 12M18 6L6 18'/>";
    }
    // Only for a value outside the enum: an empty drawing.
    return "";
}

QPixmap render(AppIcon icon, const QColor& color, int size, qreal ratio)
{
    // %1 takes the colour's hex name and %2 the shape, stroked unfilled on a 24-unit view box.
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'"
                                       " fill='none' stroke='%1' stroke-width='1.8'"
                                       " stroke-linecap='round' stroke-linejoin='round'>%2</svg>")
                            .arg(color.name(), QString::fromLatin1(shapeOf(icon)));
    QSvgRenderer renderer(svg.toUtf8());
    // Sized in device pixels, size times ratio: 24 at ratio 2 gives 48 by 48, laid out as 24.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    return pixmap;
}

} // namespace

QIcon appIcon(AppIcon icon, const QColor& color)
{
    QIcon result;
    // Ratio 2 keeps each size sharp on high-density screens.
    for (int size : {16, 24, 32, 48})
        result.addPixmap(render(icon, color, size, 2.0));
    return result;
}
