#pragma once

#include <QMargins>

class QWidget;

// What the program asks of the window system about its own windows, in one place. On X the X
// server is read directly (Qt's answers are taken once and may be stale); elsewhere Qt answers.
namespace WindowSystem {

// Whether the windows of this program are composited, so that a window may be partly
// transparent (an X server without a compositing manager shows such parts black). Asked of the
// window system once.
bool windowsComposite();

// The room the window manager's frame takes around `window` now; none when it has no frame.
QMargins frameAround(const QWidget* window);

} // namespace WindowSystem
