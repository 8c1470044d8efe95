/*
 * Paints a home tile as a button: a rounded card, the feature's icon tinted in its group colour,
 * and a band of that colour along the bottom carrying the translated label. The label and the
 * tooltip are refreshed on language changes, and the cursor follows the enabled state. A disabled
 * tile fades its icon and its band.
 */
#include "presentation/home/widgets/home_tile_widget.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "constants/app_theme.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/svg_icons.h"

namespace {

constexpr int iconSide = 100;
constexpr int labelPixels = 16;
constexpr int labelBottomSpace = 5;
constexpr qreal radius = 6;

} // namespace

HomeTileWidget::HomeTileWidget(HomeTile tile, QWidget* parent)
    : QAbstractButton(parent), m_tile(std::move(tile))
{
    // The object name carries the label key, so each tile can be found by its feature.
    setObjectName(QStringLiteral("homeTile_") + m_tile.labelKey);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    retranslate();
}

void HomeTileWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

void HomeTileWidget::retranslate()
{
    setText(translate(m_tile.labelKey));
    // The tooltip depends on the enabled state at the moment of the call.
    setToolTip(isEnabled() ? QString() : translate("screen_not_ready"));
    update();
}

void HomeTileWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A screen still to come: the icon and the band fade, the label stays readable.
    const bool enabled = isEnabled();

    // The 2-pixel inset keeps a 2-pixel focus outline from being cut off at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    const QColor surface = palette().color(QPalette::Base);
    // A pressed tile slightly darkens its surface.
    painter.fillPath(shape, isDown() ? surface.darker(108) : surface);
    painter.setPen(QPen(palette().color(QPalette::Mid), hasFocus() ? 2 : 1));
    painter.drawPath(shape);
    // Clipping to the rounded shape keeps the square band from spilling past the bottom corners.
    painter.setClipPath(shape);

    QFont font = painter.font();
    font.setPixelSize(labelPixels);
    const QFontMetrics metrics(font);
    // The band holds one line of label, plus 5 pixels below it and 6 of padding.
    const qreal bandHeight = metrics.height() + labelBottomSpace + 6;
    const QRectF band(card.left(), card.bottom() - bandHeight, card.width(), bandHeight);

    // The icon takes the room above the band minus 12 pixels, bounded between 24 and 100. On a
    // 180-pixel tile the card is 176 high; with a 30-pixel band that leaves 146, then 134 after
    // the margin, so the icon is capped at 100.
    const int side = std::min<int>(iconSide, std::max(24, int(band.top() - card.top()) - 12));
    const QColor color = roleColor(m_tile.color, palette());
    const QPixmap icon = AppIcons::pixmap(m_tile.icon, color, side, devicePixelRatioF());
    const QPointF iconTopLeft(
        card.center().x() - side / 2.0, card.top() + (band.top() - card.top() - side) / 2.0);
    painter.setOpacity(enabled ? 1.0 : 0.35);
    painter.drawPixmap(iconTopLeft, icon);
    painter.setOpacity(1.0);

    QColor bandColor = enabled ? color : color.darker(135);
    bandColor.setAlphaF(enabled ? 0.7 : 0.5);
    painter.fillRect(band, bandColor);
    painter.setFont(font);
    painter.setPen(roleColor(ColorRole::onFill));
    const QRectF labelRect = band.adjusted(4, 0, -4, -labelBottomSpace);
    // A label wider than the band is cut short with an ellipsis rather than wrapped.
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
        metrics.elidedText(text(), Qt::ElideRight, int(labelRect.width())));
}
