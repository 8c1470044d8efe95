#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

#include "core/printing/barcodes.h"
#include "core/theme/font_provider.h"
#include "core/widgets/printable_view.h"

namespace {

std::vector<PrintBlock> sampleBlocks()
{
    const QFont font = FontProvider::font(QStringLiteral("Akshar"), 14);
    return {
        PrintBlock::text(QStringLiteral("title"), QStringLiteral("Corner Cafe"), font),
        PrintBlock::row(
            QStringLiteral("row"), QStringLiteral("Customer"), QStringLiteral("Dara"), font),
        PrintBlock::rule(1),
        PrintBlock::columns(QStringLiteral("item"),
            {QStringLiteral("1. A rather long product name that has to wrap in its column"),
                QStringLiteral("2 x $2.5"), QStringLiteral("$5")},
            font),
        PrintBlock::gap(10),
        PrintBlock::barcode(QStringLiteral("code"), QStringLiteral("ORD-1"), {224, 56}, font),
    };
}

// The widget shows the same laid-out blocks as the shared picture: same height for a width,
// same pixels, margins of white around.
TEST(PrintableViewTest, ShowsTheBlocksAsTheyRender)
{
    const QMargins margins(10, 20, 10, 20);
    PrintableView view(sampleBlocks(), margins);
    view.setObjectName(QStringLiteral("receipt_view"));
    view.resize(400, view.heightForWidth(400));

    const BlockLayout layout(sampleBlocks(), 380);
    EXPECT_EQ(view.heightForWidth(400), layout.size().height() + 40);
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32), layout.render(margins));
    EXPECT_EQ(view.blockLayout().size(), layout.size());

    // Narrower, the long name wraps onto more lines.
    EXPECT_GT(view.heightForWidth(250), view.heightForWidth(400));
}

// Inside a window the view sits away from the window's corner; rules and bars still land on
// its own pixels.
TEST(PrintableViewTest, PaintsInPlaceInsideAWindow)
{
    const QMargins margins(10, 20, 10, 20);
    QWidget window;
    window.resize(500, 400);
    auto* view = new PrintableView(sampleBlocks(), margins, &window);
    view->setGeometry(37, 23, 400, view->heightForWidth(400));
    window.show();
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.copy(view->geometry()), BlockLayout(sampleBlocks(), 380).render(margins));
}

TEST(PrintableViewTest, BlocksStackWithoutOverlapAndWrapLongTexts)
{
    const BlockLayout layout(sampleBlocks(), 380);
    for (size_t i = 1; i < layout.blocks().size(); ++i)
        EXPECT_EQ(layout.blockRect(i).top(), layout.blockRect(i - 1).bottom() + 1);
    const QRect item = layout.blockRect(3);
    EXPECT_GT(item.height(), 2 * QFontMetrics(sampleBlocks()[3].font).height() - 1);
    EXPECT_EQ(layout.blockRect(4).height(), 10);
    EXPECT_EQ(layout.blockRect(5).height(), 56);
    EXPECT_EQ(layout.size(), QSize(380, layout.blockRect(5).bottom() + 1));
}

// Bars are whole device pixels at any scale: every column of the barcode is pure black or
// pure white, even on a picture scaled to 58 mm paper.
TEST(PrintableViewTest, BarsStaySharpWhenScaled)
{
    const QFont font = FontProvider::font(QStringLiteral("Akshar"), 24);
    const BlockLayout layout(
        {PrintBlock::barcode(QStringLiteral("code"), QStringLiteral("ORD-0042"), {384, 96}, font)},
        560);
    for (const double scale : {1.0, 384.0 / 560.0, 512.0 / 560.0}) {
        SCOPED_TRACE(scale);
        QImage image(int(560 * scale), int(96 * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        layout.paint(painter);
        painter.end();
        int bars = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, 10);
            EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << x;
            bars += pixel == qRgb(0, 0, 0);
        }
        EXPECT_GT(bars, 40);
    }
    EXPECT_FALSE(barcodes::code128(QStringLiteral("caf\u00E9")));
    EXPECT_FALSE(barcodes::code128(QString()));
    EXPECT_TRUE(barcodes::qrCode(QString(5000, QLatin1Char('x'))).isNull());
}

// A picture of the blocks (for documents) paints what the image shows.
TEST(PrintableViewTest, PictureReplaysTheSameDrawing)
{
    const BlockLayout layout(sampleBlocks(), 380);
    const QPicture picture = layout.picture();
    EXPECT_EQ(picture.boundingRect(), QRect(QPoint(0, 0), layout.size()));
    QImage replayed(layout.size(), QImage::Format_RGB32);
    replayed.fill(Qt::white);
    QPainter painter(&replayed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawPicture(0, 0, picture);
    painter.end();
    const QImage direct = layout.render();
    // Glyph edges may fall a fraction of a pixel apart; the ink of each block may not.
    const auto inkBox = [](const QImage& image, const QRect& area) {
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    for (size_t i = 0; i < layout.blocks().size(); ++i) {
        SCOPED_TRACE(i);
        const QRect expected = inkBox(direct, layout.blockRect(i));
        const QRect actual = inkBox(replayed, layout.blockRect(i));
        EXPECT_EQ(expected.isEmpty(), actual.isEmpty());
        EXPECT_LE((expected.topLeft() - actual.topLeft()).manhattanLength(), 2);
        EXPECT_LE((expected.bottomRight() - actual.bottomRight()).manhattanLength(), 2);
    }
}

} // namespace
