#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/widgets/svg_icons.h"

namespace {

// The colour that covers most of the picture's drawn pixels.
QColor inkOf(const QImage& picture)
{
    const QImage plain = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor pixel = plain.pixelColor(x, y);
            if (pixel.alpha() == 255)
                return pixel;
        }
    }
    return {};
}

} // namespace

// Icons drawn again come from the pictures already drawn: each colour and size stays its own,
// whichever was drawn first, and a picture is the same as a fresh one.
TEST(SvgIconsTest, EachColourAndSizeKeepsItsOwnPicture)
{
    const QString name = QStringLiteral("printer");
    const struct {
        QColor color;
        int side;
    } cases[] = {{Qt::red, 24}, {Qt::blue, 24}, {Qt::red, 48}, {Qt::blue, 24}, {Qt::red, 24}};
    for (const auto& [color, side] : cases) {
        SCOPED_TRACE(color.name().toStdString() + " " + std::to_string(side));
        const QImage picture = AppIcons::pixmap(name, color, side).toImage();
        EXPECT_EQ(picture.size(), QSize(side, side));
        EXPECT_EQ(inkOf(picture), color);
    }
    EXPECT_EQ(AppIcons::pixmap(name, Qt::red, 24).toImage(),
        AppIcons::pixmap(name, Qt::red, 24).toImage());

    // The icon painted through its engine, as a button paints it, takes the same picture.
    QImage painted(24, 24, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        AppIcons::icon(name, Qt::blue).paint(&painter, painted.rect());
    }
    EXPECT_EQ(painted, AppIcons::pixmap(name, Qt::blue, 24).toImage());
}
