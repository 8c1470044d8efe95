/*
 * Checks the bytes EscPosGenerator produces for pictures and receipt text against fixed
 * expectations. Picture output is also decoded with the fake printer's raster decoder and compared
 * with a thresholded copy of the source. rasterRows packs each pixel row into bytes, eight dots to
 * a byte, and imageRaster wraps those rows in raster commands, splitting tall pictures into bands.
 * A generator remembers the alignment it last set, so what a call emits depends on the earlier
 * calls on the same object.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "fake_printer/raster_decoder.h"
#include "platform/printing/esc_pos_generator.h"

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A picture whose rows differ, so a swapped, shifted or wrapped row shows.
QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x * 7 + y * 3) % 11 < 4 || x == y % width)
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

TEST(EscPosGenerator, ReceiptSizedImageIsOneCentredRasterCommand)
{
    const QImage image = patternImage(560, 1000);
    EscPosGenerator generator;
    const QByteArray bytes = generator.imageRaster(image);

    // 560 pixels pack into 70 bytes per row, and 1000 rows give 70000 bytes after a 13-byte
    // header, so the whole picture fits in one command.
    ASSERT_EQ(bytes.size(), 13 + 70000);
    EXPECT_EQ(bytes.left(13),
        hex("1B61311C2E1D763000"
            "4600"
            "E803"));
    // The decoded dots must match the thresholded source exactly, row by row.
    EXPECT_EQ(test::decodeRaster(bytes), test::thresholded(image));
    // The generator is centred now: a second image does not repeat the alignment.
    EXPECT_EQ(generator.imageRaster(image).left(5), hex("1C2E1D7630"));
}

TEST(EscPosGenerator, DotsFollowLuminanceBelow128AndTransparencyIsWhite)
{
    struct Case {
        QRgb pixel;
        bool dot;
    };
    const Case cases[] = {
        {qRgb(127, 127, 127), true},
        {qRgb(128, 128, 128), false},
        {qRgb(0, 0, 0), true},
        {qRgb(255, 255, 255), false},
        {qRgb(255, 0, 0), true}, // 76.2
        {qRgb(0, 255, 0), false}, // 149.7
        {qRgb(0, 0, 255), true}, // 29.1
        {qRgb(128, 128, 127), true}, // 127.886: the whole number is 127
        {qRgba(0, 0, 0, 0), false}, // transparent black
        {qRgba(0, 0, 0, 64), false}, // faint black on white paper
        {qRgba(0, 0, 0, 255), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
        QImage image(8, 1, QImage::Format_ARGB32);
        image.fill(c.pixel);
        // Eight pixels of one colour fill exactly one byte, so a dot gives 0xFF and no dot gives
        // zero.
        EXPECT_EQ(EscPosGenerator::rasterRows(image), QByteArray(1, c.dot ? '\xFF' : '\0'));
    }
}

TEST(EscPosGenerator, RowsArePaddedToWholeBytesWithWhite)
{
    QImage image(13, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(0, 1, qRgb(255, 255, 255));
    // 13 dots fill one byte and five bits of the next, and the three spare bits stay white. Row 0
    // gives FFF8, and clearing pixel 0 turns row 1's first byte into 7F.
    EXPECT_EQ(EscPosGenerator::rasterRows(image),
        hex("FFF8"
            "7FF8"));
    EXPECT_EQ(EscPosGenerator().imageRaster(image).mid(5, 8),
        hex("1D763000"
            "0200"
            "0200"));
}

TEST(EscPosGenerator, ImageTallerThanOneCommandIsSplitIntoBands)
{
    const int height = EscPosGenerator::maxRasterBandHeight + 4465;
    QImage image(16, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Marking the first pixel of the first row and the last pixel of the last row makes a lost or
    // shifted band edge show up in the decoded comparison.
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(15, height - 1, qRgb(0, 0, 0));
    const QByteArray bytes = EscPosGenerator().imageRaster(image);

    // Each 16-pixel row is 2 bytes, so the second band starts after the first command's 5 leading
    // bytes, its 8-byte header and 2 bytes for each of its rows. Nothing else comes before the
    // second band.
    const qsizetype secondBand = 5 + 8 + 2 * qsizetype(EscPosGenerator::maxRasterBandHeight);
    EXPECT_EQ(bytes.mid(5, 8),
        hex("1D763000"
            "0200"
            "FFFF"));
    EXPECT_EQ(bytes.mid(secondBand, 8),
        hex("1D763000"
            "0200"
            "7111"));
    // The second band holds the 4465 leftover rows, 2 bytes each, after its own 8-byte header.
    EXPECT_EQ(bytes.size(), secondBand + 8 + 2 * 4465);
    EXPECT_EQ(test::decodeRaster(bytes), test::thresholded(image));
}

TEST(EscPosGenerator, TextLinesFeedAndCut)
{
    EscPosGenerator generator;
    QByteArray bytes = generator.text(QStringLiteral("Test Print"), EscPosGenerator::Align::center);
    bytes += generator.text(QStringLiteral("Product 1"));
    bytes += generator.text(QStringLiteral("Product 2"));
    bytes += generator.feed(2) + generator.cut();
    // All three text calls share one generator, so each line's prefix depends on the lines before
    // it.
    EXPECT_EQ(bytes,
        hex("1B2400001B61311C2E") + "Test Print\n" + hex("1B2400001B61301C2E") + "Product 1\n"
            + hex("1B2400001C2E") + "Product 2\n"
            + hex("1B6402"
                  "0A0A0A0A0A"
                  "1D5630"));
}

} // namespace
