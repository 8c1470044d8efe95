#pragma once

#include <vector>

#include <QColor>
#include <QString>

struct StoreModel;

// One feature of the home grid.
struct HomeTile {
    QString labelKey;
    QString route;
    QColor color;
    QString icon;
};

namespace HomeTileColors {
inline const QColor blue {0x21, 0x96, 0xF3};
inline const QColor green {0x4C, 0xAF, 0x50};
inline const QColor purple {0x9C, 0x27, 0xB0};
inline const QColor deepOrange {0xFF, 0x57, 0x22};
} // namespace HomeTileColors

// The tiles the user's permissions and the store's type allow, in the grid's fixed order.
// Without a store only the printers remain.
std::vector<HomeTile> homeTiles(const StoreModel* store);

// Whether the route's screen is part of the program; a tile of a screen still to come is shown
// but cannot be chosen.
bool hasScreen(const QString& route);
