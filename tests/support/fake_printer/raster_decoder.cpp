/*
 * Rebuilds the printed picture from a printer byte stream. decodeRaster finds each raster command
 * and checks that its header and data fit in the stream. It keeps them as Bands, which
 * bandsToImage paints one under another. thresholded applies the dot rule to a source image on its
 * own, so a test can compare the two images.
 */
#include "fake_printer/raster_decoder.h"

#include <vector>

namespace test {

namespace {

struct Band {
    int bytesPerRow;
    int height;
    QByteArray rows;
};

// Little-endian 16-bit value: bytes 0x30 then 0x00 give 48.
int word(const QByteArray& bytes, qsizetype at)
{
    return uchar(bytes[at]) | (uchar(bytes[at + 1]) << 8);
}

QImage bandsToImage(const std::vector<Band>& bands, int bytesPerRow, int totalHeight)
{
    // Each byte holds eight dots, so 48 bytes per row make an image 384 pixels wide; unset bits
    // stay white.
    QImage image(bytesPerRow * 8, totalHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    int top = 0;
    for (const Band& band : bands) {
        for (int y = 0; y < band.height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(top + y));
            for (int x = 0; x < bytesPerRow * 8; ++x) {
                const uchar byte = uchar(band.rows[qsizetype(y) * bytesPerRow + x / 8]);
                // Most significant bit first: x = 9 tests bit 0x40 of byte 1.
                if (byte & (0x80 >> (x % 8)))
                    line[x] = qRgb(0, 0, 0);
            }
        }
        top += band.height;
    }
    return image;
}

} // namespace

QImage decodeRaster(const QByteArray& stream)
{
    static const QByteArray rasterHeader("\x1D\x76\x30", 3);
    std::vector<Band> bands;
    int bytesPerRow = -1;
    int totalHeight = 0;
    qsizetype at = stream.indexOf(rasterHeader);
    while (at >= 0) {
        // The eight bytes are the three header bytes, one byte not read here, and the width and
        // height words at offsets 4 and 6.
        if (at + 8 > stream.size())
            return {};
        const Band header {word(stream, at + 4), word(stream, at + 6), {}};
        const qsizetype size = qsizetype(header.bytesPerRow) * header.height;
        // Data running past the end of the stream, or a band whose width differs from the first
        // band's, makes the whole result null.
        if (at + 8 + size > stream.size()
            || (bytesPerRow >= 0 && bytesPerRow != header.bytesPerRow))
            return {};
        bytesPerRow = header.bytesPerRow;
        bands.push_back({header.bytesPerRow, header.height, stream.mid(at + 8, size)});
        totalHeight += header.height;
        // The search restarts after this band's data, so header-like bytes inside the image data
        // are not taken for a command.
        at = stream.indexOf(rasterHeader, at + 8 + size);
    }
    if (bands.empty())
        return {};
    return bandsToImage(bands, bytesPerRow, totalHeight);
}

QImage thresholded(const QImage& image)
{
    // Written from the printing rule itself, not from the encoder, so the two check each other.
    QImage result(image.size(), QImage::Format_RGB32);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = source.pixel(x, y);
            // Each colour is blended onto white by alpha, then weighted 0.299, 0.587 and 0.114 for
            // grey; the 1e-9 keeps a float sum lying just under a whole number from truncating
            // down. Example: black at alpha 128 gives 127 on white, so grey is 127, and 255 - 127
            // = 128 > 127 prints a dot.
            const double alpha = qAlpha(p) / 255.0;
            const auto onWhite = [alpha](int c) { return c * alpha + 255 * (1 - alpha); };
            const int grey = int(0.299 * onWhite(qRed(p)) + 0.587 * onWhite(qGreen(p))
                + 0.114 * onWhite(qBlue(p)) + 1e-9);
            result.setPixel(x, y, 255 - grey > 127 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return result;
}

} // namespace test
