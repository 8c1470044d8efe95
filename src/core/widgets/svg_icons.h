#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;

// The interface's line icons, drawn from the SVG files in assets/icons/ in any colour and at
// any size, so they stay sharp on every screen density and follow the theme.
namespace AppIcons {

// The icon named after its file ("printer" is ":/assets/icons/printer.svg"); without a colour
// it takes the palette's text colour whenever it is drawn.
QIcon icon(const QString& name, const QColor& color = {});
// One picture of the icon, side by side pixels of the device.
QPixmap pixmap(const QString& name, const QColor& color, int side, qreal devicePixelRatio = 1.0);
// Whether the icon's file exists.
bool exists(const QString& name);
// Gives a button the icon in the button's own text colour, which the application style sheet
// sets by variant so that it reads on the button; the icon follows when the theme changes.
void setButtonIcon(QAbstractButton* button, const QString& name);

} // namespace AppIcons
