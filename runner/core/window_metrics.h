#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace startup {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct WindowGeometry {
    Point origin;
    Size size;
    bool operator==(const WindowGeometry&) const = default;
};

// The main window as the entry asks for it, in logical pixels (96 DPI units).
inline constexpr std::string_view kWindowTitle = "sarvelinto_pos";
inline constexpr WindowGeometry kMainWindow {{10, 10}, {1280, 720}};
inline constexpr unsigned kBaseDpi = 96;

// Logical pixels to physical pixels on a monitor of the given DPI: each value is multiplied by
// dpi / 96 and truncated toward zero (10 at 168 DPI is 17, not 18). A DPI of 0 (unknown) is
// taken as 96.
WindowGeometry scaledToDpi(WindowGeometry logical, unsigned dpi);

// The wanted window moved and shrunk as little as needed to lie inside `area` (the screen's
// available area: without panels and docks): each side at most the area's, the origin inside
// the area and far enough from its right and bottom edges for the window to end within it.
WindowGeometry fittedToArea(WindowGeometry wanted, WindowGeometry area);

// The title bar's dark mode from the "AppsUseLightTheme" value of the current user: 0 turns it on,
// any other value turns it off, and without a readable value the title bar is left alone.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

} // namespace startup
