#include "window_metrics.h"

#include <algorithm>

namespace startup {

namespace {

int scaled(int value, double scale)
{
    return static_cast<int>(value * scale);
}

// The origin on one axis: where it was asked for, unless the window would then start before
// the area or end past it.
int fittedOrigin(int wanted, int length, int areaStart, int areaLength)
{
    return std::max(areaStart, std::min(wanted, areaStart + areaLength - length));
}

} // namespace

WindowGeometry scaledToDpi(WindowGeometry logical, unsigned dpi)
{
    const double scale = (dpi == 0 ? kBaseDpi : dpi) / static_cast<double>(kBaseDpi);
    return {{scaled(logical.origin.x, scale), scaled(logical.origin.y, scale)},
        {scaled(logical.size.width, scale), scaled(logical.size.height, scale)}};
}

WindowGeometry fittedToArea(WindowGeometry wanted, WindowGeometry area)
{
    if (area.size.width <= 0 || area.size.height <= 0)
        return wanted;
    const Size size {std::min(wanted.size.width, area.size.width),
        std::min(wanted.size.height, area.size.height)};
    return {{fittedOrigin(wanted.origin.x, size.width, area.origin.x, area.size.width),
                fittedOrigin(wanted.origin.y, size.height, area.origin.y, area.size.height)},
        size};
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

} // namespace startup
