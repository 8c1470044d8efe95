/*
 * Turns a Qt image into a ZXing view and reads one Code 128 or QR symbol from it, or none.
 */
#include "fake_printer/barcode_reader.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

namespace test {

std::optional<ReadCode> readCode(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    // Converted to one byte per pixel because the view is declared as Lum. The real stride is
    // passed because Qt pads each row to four bytes, e.g. width 10 gives 12 bytes per line.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
        ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    // The hints allow only two formats, so any result that is not QR is Code 128.
    const auto format = result.format() == ZXing::BarcodeFormat::QRCode ? ReadCode::Format::qrCode
                                                                        : ReadCode::Format::code128;
    return ReadCode {format, QString::fromStdString(result.text())};
}

} // namespace test
