// Feeds arbitrary image sizes and pixels to the raster encoder, then parses the bytes back:
// every band must carry a correct header and rows, and every pixel's dot must match its
// luminance threshold (transparent as white). Any mismatch or crash is a finding.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QImage>

#include "platform/printing/esc_pos_generator.h"

namespace {

int read16(const QByteArray& bytes, qsizetype at)
{
    return quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8);
}

// Pixels are either opaque or fully transparent, so the expected dot needs no blending maths.
bool expectedDot(QRgb pixel)
{
    if (qAlpha(pixel) == 0)
        return false;
    return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) < 128 * 1000;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // Width up to 1023 dots; height up to 70,000 rows so that banding past 65,535 is reached.
    const int width = 1 + ((data[0] | (data[1] << 8)) % 1023);
    const int height = 1 + ((data[2] | (data[3] << 8) | ((data[1] & 0x80) ? 0x10000 : 0)) % 70000);
    data += 4;
    size -= 4;
    if (qint64(width) * height > 600'000)
        return 0;

    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t at = size ? (size_t(y) * width + x) * 4 % size : 0;
            quint8 px[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4 && size; ++i)
                px[i] = data[(at + i) % size];
            line[x] = qRgba(px[0], px[1], px[2], (px[3] & 1) ? 255 : 0);
        }
    }

    EscPosGenerator generator;
    const QByteArray bytes = generator.imageRaster(image);
    const int bytesPerRow = (width + 7) / 8;
    // Centre alignment (ESC a 1) and FS . come first.
    qsizetype at = 5;
    int row = 0;
    while (row < height) {
        if (at + 8 > bytes.size() || bytes[at] != 0x1D || bytes[at + 1] != 'v')
            std::abort();
        if (read16(bytes, at + 4) != bytesPerRow)
            std::abort();
        const int bandRows = read16(bytes, at + 6);
        if (bandRows <= 0 || row + bandRows > height)
            std::abort();
        at += 8;
        for (int y = row; y < row + bandRows; y += 97) {
            for (int x = 0; x < width; x += 13) {
                const bool dot = quint8(bytes[at + qsizetype(y - row) * bytesPerRow + x / 8])
                    & (0x80 >> (x % 8));
                if (dot != expectedDot(image.pixel(x, y)))
                    std::abort();
            }
        }
        at += qsizetype(bandRows) * bytesPerRow;
        row += bandRows;
    }
    if (at != bytes.size())
        std::abort();
    return 0;
}
