#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <ZXing/ReadBarcode.h>

namespace test {

// What a reader sees in the picture of a widget: the text of the QR code drawn there, or
// "<unreadable>".
inline QString decodeQr(QWidget& widget)
{
    const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(picture.constBits(), picture.width(), picture.height(),
        ZXing::ImageFormat::Lum, int(picture.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text())
                            : QStringLiteral("<unreadable>");
}

} // namespace test
