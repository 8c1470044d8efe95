#pragma once

#include <QProxyStyle>

// The program's widget style: Fusion, with the viewports of scroll areas taken out of the style
// sheet's background painting.
//
// When the application's style sheet gives a scroll area a background or a border, Qt marks
// the area's viewport as a styled background, so every paint of the viewport asks the style
// sheet for the viewport's rules. The style sheet styles no viewport, and for such a widget Qt
// keeps the slot it looked the rules up in for good: nothing frees it when the widget goes.
// Each scroll area shown and destroyed (the body of every dialog, the receipt, the payment's
// note) so left about a kilobyte behind, sale after sale.
//
// The viewport painted nothing there: the scroll area under it draws its own background, and
// every rule of the application's style sheet that styles a scroll area gives it one. Without
// the mark the viewport paints as before and is never looked up.
class AppStyle final : public QProxyStyle {
public:
    AppStyle();

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
};
