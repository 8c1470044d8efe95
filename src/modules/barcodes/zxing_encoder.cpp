// The "barcodes" module: Code 128 and QR symbols encoded by ZXing.

#include <QtGlobal>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include "core/printing/barcodes.h"

namespace {

// Has no members: each method builds a fresh ZXing writer per call, so the single const instance
// below can serve every caller.
class ZxingEncoder final : public barcodes::Encoder {
public:
    // One bool per module, true for a bar, read from the matrix's single row; any std::exception
    // from encoding yields nullopt.
    std::optional<std::vector<bool>> code128(const QString& text) const override
    {
        try {
            ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::Code128);
            writer.setMargin(0);
            // Width 0 and height 1: one matrix column per module, one row.
            const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), 0, 1);
            std::vector<bool> modules(size_t(matrix.width()));
            for (int x = 0; x < matrix.width(); ++x)
                modules[size_t(x)] = matrix.get(x, 0);
            return modules;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // An encoding failure gives a default-constructed, null QImage.
    QImage qrCode(const QString& text) const override
    {
        ZXing::BitMatrix matrix;
        try {
            ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
            // toStdString yields UTF-8 bytes, so the declared character set matches the bytes
            // handed over.
            writer.setEccLevel(8).setMargin(0).setEncoding(ZXing::CharacterSet::UTF8);
            // Width and height 0: one module per pixel.
            matrix = writer.encode(text.toStdString(), 0, 0);
        } catch (const std::exception&) {
            return {};
        }
        // Colour 0 is white and 1 black, so each set module becomes one black pixel; with margin 0
        // the image has no quiet zone.
        QImage image(matrix.width(), matrix.height(), QImage::Format_Mono);
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
        for (int y = 0; y < matrix.height(); ++y)
            for (int x = 0; x < matrix.width(); ++x)
                image.setPixel(x, y, matrix.get(x, y) ? 1 : 0);
        return image;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT const barcodes::Encoder* pos_barcodes_encoder()
{
    // Built on first call and kept until exit; the caller gets a non-owning pointer.
    static const ZxingEncoder encoder;
    return &encoder;
}
