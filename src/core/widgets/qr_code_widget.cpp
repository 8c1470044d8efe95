#include "core/widgets/qr_code_widget.h"

#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

QImage QrCodeWidget::encode(const QString& content)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEccLevel(8).setMargin(0).setEncoding(ZXing::CharacterSet::UTF8);
    // Width and height 0: one module per pixel.
    const ZXing::BitMatrix matrix = writer.encode(content.toStdString(), 0, 0);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? 1 : 0);
    return image;
}

QrCodeWidget::QrCodeWidget(const QString& content, QWidget* parent)
    : QWidget(parent), m_content(content), m_modules(encode(content))
{
    setMinimumSize(m_modules.size() * 2);
}

void QrCodeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int side = std::min(width(), height());
    const int scale = std::max(1, side / std::max(1, m_modules.width()));
    const QSize size = m_modules.size() * scale;
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_modules);
}
