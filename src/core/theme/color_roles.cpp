#include "core/theme/color_roles.h"

#include <QGuiApplication>
#include <iterator>

namespace {

struct RoleValue {
    QColor light;
    QColor dark;
};

// One value for both themes: the colour reads on either page.
RoleValue both(const QColor& color)
{
    return {color, color};
}

// In the order of ColorRole.
const RoleValue& roleValue(ColorRole role)
{
    static const RoleValue values[] = {
        both(QColor(0x43, 0xA0, 0x47)), // success
        both(QColor(0xE5, 0x39, 0x35)), // danger
        both(QColor(0x4C, 0xAF, 0x50)), // statusOn
        both(QColor(0xE5, 0x39, 0x35)), // statusOff
        both(QColor(0x21, 0x96, 0xF3)), // accent
        {QColor(0x2E, 0x7D, 0x32), QColor(0x81, 0xC7, 0x84)}, // successText
        {QColor(0xD3, 0x2F, 0x2F), QColor(0xEF, 0x9A, 0x9A)}, // dangerText
        {QColor(0x19, 0x76, 0xD2), QColor(0x64, 0xB5, 0xF6)}, // infoText
        {QColor(0x02, 0x88, 0xD1), QColor(0x80, 0xDE, 0xEA)}, // secondaryInfoText
        {QColor(Qt::black), QColor(Qt::white)}, // contrastText
        both(QColor(Qt::gray)), // muted
        both(QColor(0x4C, 0xAF, 0x50)), // editAction
        both(QColor(0x4C, 0xAF, 0x50)), // viewAction
        both(QColor(0x43, 0xA0, 0x47)), // enterAction
        both(QColor(0xF4, 0x43, 0x36)), // deleteAction
        both(QColor(0xFF, 0xCD, 0xD2)), // unsentBackground
        both(QColor(0xF4, 0x43, 0x36, 77)), // unsentTint
        both(QColor(Qt::black)), // onUnsent
        both(QColor(0x4C, 0xAF, 0x50, 0x66)), // currentRow
        both(QColor(0, 0, 0, 128)), // pictureBand
        both(QColor(255, 0, 0, 128)), // lowStockBand
        both(QColor(Qt::white)), // onFill
        both(QColor(0x21, 0x96, 0xF3)), // tileBlue
        both(QColor(0x4C, 0xAF, 0x50)), // tileGreen
        both(QColor(0x9C, 0x27, 0xB0)), // tilePurple
        both(QColor(0xFF, 0x57, 0x22)), // tileDeepOrange
        both(QColor(0x21, 0x96, 0xF3)), // chartTotal
        both(QColor(0xF4, 0x43, 0x36)), // chartUnpaid
        both(QColor(0xFF, 0x98, 0x00)), // orderPending
        both(QColor(0x21, 0x96, 0xF3)), // orderCooking
        both(QColor(0x9C, 0x27, 0xB0)), // orderBilled
        both(QColor(0x4C, 0xAF, 0x50)), // orderCompleted
        both(QColor(0xF4, 0x43, 0x36)), // orderCancelled
        both(QColor(Qt::white)), // paper
        both(QColor(Qt::black)), // shadow
        both(QColor(0, 0, 0, 40)), // hairline
        both(QColor(128, 128, 128, 60)), // disabledFill
    };
    static_assert(std::size(values) == colorRoleCount, "one value for each colour role");
    return values[static_cast<std::size_t>(role)];
}

} // namespace

QColor roleColor(ColorRole role, bool dark)
{
    const RoleValue& value = roleValue(role);
    return dark ? value.dark : value.light;
}

QColor roleColor(ColorRole role, const QPalette& palette)
{
    return roleColor(role, palette.color(QPalette::Window).lightness() < 128);
}

QColor roleColor(ColorRole role)
{
    return roleColor(role, QGuiApplication::palette());
}
