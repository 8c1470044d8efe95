#pragma once

#include <QColor>
#include <QPalette>

// What a colour on a screen stands for. Screens, list models and delegates name a role, never
// a colour value; each role has one value in the light theme and one in the dark theme.
enum class ColorRole {
    // States and the icons that show them.
    success, // online, stock added, a customer or supplier chosen
    danger, // offline, stock taken away, a count still waiting, a picture to remove
    statusOn, // the check mark of an active or selected record
    statusOff, // the cancel mark of an inactive record
    accent, // the blue of the shared controls and of the store mark
    // Text on the page and in lists; the dark value reads on the dark page.
    successText,
    dangerText,
    infoText, // a role name, a paid amount, a sale, the ingredient of a stock line
    secondaryInfoText, // stock used in the stock report
    contrastText, // black on the light page, white on the dark one
    muted, // grey icons and the text of a disabled control
    // The one colour of each row and form action.
    editAction,
    viewAction,
    enterAction, // entering a store from the store list
    deleteAction,
    // Records not yet on the back end: the light red of narrow lists, the red tint of tables.
    unsentBackground,
    unsentTint,
    onUnsent,
    // The current store's row.
    currentRow,
    // Picture tiles: the caption band, the band of a product low on stock, and the white text on
    // those bands, on badges and on coloured buttons.
    pictureBand,
    lowStockBand,
    onFill,
    // The home tile groups.
    tileBlue,
    tileGreen,
    tilePurple,
    tileDeepOrange,
    // The bars of the sales chart.
    chartTotal,
    chartUnpaid,
    // An order's state where a list shows it: waiting, in the kitchen, billed, completed,
    // cancelled.
    orderPending,
    orderCooking,
    orderBilled,
    orderCompleted,
    orderCancelled,
    // Paper (printouts, the QR code), the shadow of a dialog card, a faint edge, a disabled fill.
    paper,
    shadow, // under a dialog card; the caller sets how strong
    hairline, // the faint edge around a flag
    disabledFill,
};

inline constexpr int colorRoleCount = int(ColorRole::disabledFill) + 1;

// The colour of a role in one theme.
QColor roleColor(ColorRole role, bool dark);
// The colour of a role in the theme a palette belongs to (a dark window means the dark theme);
// without one, in the application's current theme.
QColor roleColor(ColorRole role, const QPalette& palette);
QColor roleColor(ColorRole role);
