#pragma once

#include <vector>

#include <QString>

#include "constants/app_theme.h"

struct StoreModel;

// One feature of the home grid.
struct HomeTile {
    QString labelKey;
    QString route;
    // One of the four group colours: tileBlue, tileGreen, tilePurple, tileDeepOrange.
    ColorRole color = ColorRole::tileBlue;
    QString icon;
};

// The tiles the user's permissions and the store's type allow, in the grid's fixed order.
// Without a store only the printers remain.
std::vector<HomeTile> homeTiles(const StoreModel* store);

// Whether the route's screen is part of the program; a tile of a screen still to come is shown
// but cannot be chosen.
bool hasScreen(const QString& route);
