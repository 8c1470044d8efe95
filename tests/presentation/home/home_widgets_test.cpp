/*
 * Checks the home screen's widgets through their object names. The tests cover the store QR code's
 * address and the text the drawn code decodes to, how the tile grid lays out on either side of an
 * 850-pixel width, and that a tile whose route has no screen is disabled and emits no choice. Each
 * test builds the widgets directly and shows them, so geometry is real. Results are read back from
 * child widgets, tile geometry or emitted signals.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "core/widgets/qr_code_widget.h"
#include "presentation/home/widgets/home_grid.h"
#include "presentation/home/widgets/home_tile_widget.h"
#include "presentation/home/widgets/store_qr_widget.h"
#include "support/qr_reader.h"
#include "support/stores.h"

TEST(StoreQrTest, CodeCarriesTheStorePageOfTheBackEnd)
{
    struct Case {
        QString base;
        std::optional<QString> uuid;
        QString expected;
    };
    // The expected addresses show the trailing /api of the base replaced by /stores/ followed by
    // the uuid, or by nothing when there is no uuid.
    const Case cases[] = {
        {QStringLiteral("https://pos.example.com/api"), QStringLiteral("6f1c-44"),
            QStringLiteral("https://pos.example.com/stores/6f1c-44")},
        {QStringLiteral("http://127.0.0.1:8787/api"), std::nullopt,
            QStringLiteral("http://127.0.0.1:8787/stores/")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storeQrAddress(c.base, c.uuid), c.expected);
        StoreQrWidget widget(QStringLiteral("Corner Mart"), c.uuid, c.base);
        // The widget is shown before decoding, and the code read from it must match the address
        // the free function computed.
        widget.show();
        EXPECT_EQ(test::decodeQr(*widget.findChild<QrCodeWidget*>(QStringLiteral("storeQrCode"))),
            c.expected);
    }
    StoreQrWidget widget(QStringLiteral("Corner Mart"), QStringLiteral("u"),
        QStringLiteral("https://pos.example.com/api"));
    // The host label holds only the host name of the base, without scheme or path.
    EXPECT_EQ(widget.findChild<QLabel*>(QStringLiteral("storeQrHost"))->text(),
        QStringLiteral("pos.example.com"));
    EXPECT_EQ(widget.findChild<QLabel*>(QStringLiteral("storeQrName"))->text(),
        QStringLiteral("Corner Mart"));
}

TEST(HomeGridTest, TwoSquareColumnsBelow850AndFixedTilesFrom850)
{
    const StoreModel store = test::storeOf("mart", test::allPermissions());
    // 849 and 850 sit on either side of the layout switch, and 1280 checks that a wide window
    // keeps the fixed tiles.
    for (const int width : {849, 850, 1280}) {
        QWidget window;
        window.resize(width, 700);
        auto* grid = new HomeGrid(homeTiles(&store), &window);
        // The grid gets exactly the height it asks for at this width, so the last check below
        // tests heightForWidth itself.
        grid->setGeometry(0, 0, width, grid->heightForWidth(width));
        window.show();
        const QRect first = grid->tiles().at(0)->geometry();
        const QRect second = grid->tiles().at(1)->geometry();
        const QRect third = grid->tiles().at(2)->geometry();
        if (width < 850) {
            EXPECT_TRUE(grid->twoColumns());
            // At 849 this is (849 - 30) / 2 = 409 with integer division, and the tile is expected
            // to be 409 by 409.
            EXPECT_EQ(first.width(), (width - 30) / 2);
            EXPECT_EQ(first.width(), first.height());
            // With two per row, the third tile wraps to the left edge of the first column.
            EXPECT_EQ(third.left(), first.left()) << "third tile starts the second row";
        } else {
            EXPECT_FALSE(grid->twoColumns());
            EXPECT_EQ(first.size(), QSize(180, 180));
            // QRect::right() is left + width - 1, so this difference is the number of free pixels
            // between the first and second tiles.
            EXPECT_EQ(second.left() - first.right() - 1, 15);
            // From 850 the third tile still sits on the first row.
            EXPECT_EQ(third.top(), first.top());
        }
        const QRect last = grid->tiles().back()->geometry();
        // heightForWidth must reach the bottom of the last tile at every width tried.
        EXPECT_LE(last.bottom(), grid->heightForWidth(width)) << width;
    }
}

TEST(HomeGridTest, TileOfAScreenStillToComeIsShownDisabled)
{
    const StoreModel store = test::storeOf("mart", test::allPermissions());
    HomeGrid grid(homeTiles(&store));
    QStringList chosen;
    // Collects each route the grid emits, in emission order.
    QObject::connect(&grid, &HomeGrid::tileChosen, [&](const QString& r) { chosen << r; });
    grid.resize(1000, 800);
    grid.show();
    for (HomeTileWidget* tile : grid.tiles()) {
        EXPECT_TRUE(tile->isVisible());
        // Every tile is visible, but only those whose route has a screen are enabled.
        EXPECT_EQ(tile->isEnabled(), hasScreen(tile->tile().route));
        // Every tile is clicked, so a disabled tile that still emitted would show up in the list.
        QTest::mouseClick(tile, Qt::LeftButton);
    }
    QStringList expected;
    for (HomeTileWidget* tile : grid.tiles())
        if (hasScreen(tile->tile().route))
            expected << tile->tile().route;
    // The emitted routes must equal the enabled tiles' routes in grid order, with nothing extra.
    EXPECT_EQ(chosen, expected);
}
