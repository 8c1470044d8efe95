/*
 * Encodes its content once, at construction, into an image of one pixel per module. It paints that
 * image enlarged by a whole-number factor and centred on a paper-coloured background.
 */
#include "core/widgets/qr_code_widget.h"

#include <QPainter>

#include "core/printing/barcodes.h"
#include "core/theme/color_roles.h"

QImage QrCodeWidget::encode(const QString& content)
{
    return barcodes::qrCode(content);
}

QrCodeWidget::QrCodeWidget(const QString& content, QWidget* parent)
    : QWidget(parent), m_content(content), m_modules(encode(content))
{
    setMinimumSize(m_modules.size() * 2);
}

void QrCodeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), roleColor(ColorRole::paper));
    const int side = std::min(width(), height());
    // A whole-number scale keeps every module the same size. It is at least 1, so a widget smaller
    // than the code still draws it at one pixel per module.
    const int scale = std::max(1, side / std::max(1, m_modules.width()));
    const QSize size = m_modules.size() * scale;
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_modules);
}
