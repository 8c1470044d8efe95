/*
 * Lays out the home tiles by hand rather than with a layout. geometryFor picks a tile side and
 * column count for a width, place sets each tile's geometry from it on every resize, and
 * heightForWidth gives the matching height. Each tile's click becomes tileChosen with its route,
 * and a tile whose route has no screen is disabled.
 */
#include "presentation/home/widgets/home_grid.h"

#include "presentation/home/widgets/home_tile_widget.h"
#include "utils/widgets/responsive.h"

HomeGrid::HomeGrid(const std::vector<HomeTile>& tiles, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const HomeTile& tile : tiles) {
        auto* widget = new HomeTileWidget(tile, this);
        widget->setEnabled(hasScreen(tile.route));
        connect(widget, &HomeTileWidget::clicked, this,
            [this, route = tile.route] { emit tileChosen(route); });
        m_tiles.push_back(widget);
    }
}

bool HomeGrid::twoColumns() const
{
    return Responsive::isMobile(this);
}

std::pair<int, int> HomeGrid::geometryFor(int width) const
{
    // Two columns: a width of 400 gives (400 - 30) / 2 = 185 per tile. The tiles touch, with the
    // gap only around the edge.
    if (twoColumns())
        return {std::max(1, (width - 2 * gap) / 2), 2};
    // A width of 800 gives (800 - 15) / 195 = 4 columns of 180 pixels; the floor of 1 keeps a very
    // narrow width from giving zero columns and dividing by zero.
    const int columns = std::max(1, (width - gap) / (tileSide + gap));
    return {tileSide, columns};
}

int HomeGrid::heightForWidth(int width) const
{
    if (m_tiles.empty())
        return 0;
    const auto [side, columns] = geometryFor(width);
    // Rounds up: 10 tiles in 4 columns need 3 rows, so 15 + 3 * 195 = 600 pixels.
    const int rows = (int(m_tiles.size()) + columns - 1) / columns;
    if (twoColumns())
        return 2 * gap + rows * side;
    return gap + rows * (side + gap);
}

QSize HomeGrid::sizeHint() const
{
    const int width = 4 * (tileSide + gap) + gap;
    return {width, heightForWidth(width)};
}

void HomeGrid::resizeEvent(QResizeEvent* event)
{
    place();
    QWidget::resizeEvent(event);
}

void HomeGrid::place()
{
    const auto [side, columns] = geometryFor(width());
    const bool narrow = twoColumns();
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const int x = narrow ? gap + column * side : gap + column * (side + gap);
        const int y = narrow ? gap + row * side : gap + row * (side + gap);
        m_tiles[i]->setGeometry(x, y, side, side);
    }
    const int height = heightForWidth(width());
    // The minimum height makes the page around the grid grow with its rows. The check skips a
    // needless layout request when the height is unchanged.
    if (minimumHeight() != height)
        setMinimumHeight(height);
}
