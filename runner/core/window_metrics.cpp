#include "window_metrics.h"

namespace startup {

namespace {

int scaled(int value, double scale)
{
    return static_cast<int>(value * scale);
}

} // namespace

WindowGeometry scaledToDpi(WindowGeometry logical, unsigned dpi)
{
    const double scale = (dpi == 0 ? kBaseDpi : dpi) / static_cast<double>(kBaseDpi);
    return {{scaled(logical.origin.x, scale), scaled(logical.origin.y, scale)},
        {scaled(logical.size.width, scale), scaled(logical.size.height, scale)}};
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

} // namespace startup
