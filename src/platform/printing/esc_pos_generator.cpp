/*
 * Turns text lines, feeds, cuts and images into ESC/POS bytes, building each command from control
 * bytes with the small helpers below. text() and imageRaster() both go through alignment(), which
 * returns nothing when m_align already matches. The order of calls on one generator therefore
 * decides which bytes come out. Images are flattened onto white in 32-bit RGB, packed one bit per
 * pixel by rasterRows(), then cut into bands whose height fits two bytes.
 */
#include "platform/printing/esc_pos_generator.h"

#include <algorithm>
#include <initializer_list>

#include <QPainter>

namespace {

constexpr char esc = 0x1B;
constexpr char fs = 0x1C;
constexpr char gs = 0x1D;
constexpr char lf = 0x0A;

// Transparent pixels must come out white, and the row loop below reads 32-bit pixels.
QImage opaqueRgb32(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // With alpha, the image is painted over a white canvas, so transparent and half-transparent
    // pixels blend toward white.
    QImage flattened(image.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    QPainter painter(&flattened);
    painter.drawImage(0, 0, image);
    painter.end();
    return flattened;
}

QByteArray command(std::initializer_list<char> codes)
{
    // The length is passed explicitly, so zero bytes in the list are kept rather than ending the
    // array.
    return QByteArray(codes.begin(), qsizetype(codes.size()));
}

void appendLittleEndian16(QByteArray& bytes, int value)
{
    // Low byte first: 300 gives 0x2C then 0x01.
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

} // namespace

QByteArray EscPosGenerator::alignment(Align align)
{
    if (align == m_align)
        return {};
    m_align = align;
    const char code = align == Align::left ? '0' : align == Align::center ? '1' : '2';
    return command({esc, 'a', code});
}

QByteArray EscPosGenerator::text(const QString& line, Align align)
{
    QByteArray bytes = command({esc, '$', 0, 0});
    bytes += alignment(align);
    bytes += command({fs, '.'});
    bytes += line.toLatin1();
    bytes += lf;
    return bytes;
}

QByteArray EscPosGenerator::feed(int lines)
{
    // The count is one parameter byte: -3 becomes 0 and 300 becomes 255.
    return command({esc, 'd', char(std::clamp(lines, 0, 255))});
}

QByteArray EscPosGenerator::cut()
{
    return QByteArray(5, lf) + command({gs, 'V', '0'});
}

QByteArray EscPosGenerator::rasterRows(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage pixels = opaqueRgb32(image);
    const int width = pixels.width();
    // Rounds up to whole bytes: a width of 10 gives 2 bytes, and the 6 unused bits stay zero.
    const int bytesPerRow = (width + 7) / 8;
    QByteArray rows(qsizetype(bytesPerRow) * pixels.height(), '\0');
    auto* out = reinterpret_cast<uchar*>(rows.data());
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        uchar* row = out + qsizetype(y) * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            // Whole-number luminance below 128, in integers so 127/128 is exact.
            if (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p) < 128000)
                row[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return rows;
}

QByteArray EscPosGenerator::imageRaster(const QImage& image)
{
    // Emitted even for a null image, so m_align becomes center and a following left-aligned text
    // re-sends alignment.
    QByteArray bytes = alignment(Align::center);
    bytes += command({fs, '.'});
    if (image.isNull())
        return bytes;
    const int bytesPerRow = (image.width() + 7) / 8;
    const QByteArray rows = rasterRows(image);
    // A height of 70000 gives two bands: 65535 rows, then 4465 rows.
    for (int top = 0; top < image.height(); top += maxRasterBandHeight) {
        const int height = std::min(maxRasterBandHeight, image.height() - top);
        // The trailing 0 is the mode byte (normal size); the width in bytes and the band height
        // follow, low byte first.
        bytes += command({gs, 'v', '0', 0});
        appendLittleEndian16(bytes, bytesPerRow);
        appendLittleEndian16(bytes, height);
        bytes += rows.mid(qsizetype(top) * bytesPerRow, qsizetype(height) * bytesPerRow);
    }
    return bytes;
}
