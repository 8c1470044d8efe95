/*
 * Keeps one table that maps each order status to its letter, its display text and its colour role,
 * and answers every conversion from that table. A compile-time check ties each row's position to
 * its enum value, so a lookup by status indexes the array directly, while a lookup by letter scans
 * it.
 */
#include "domain/entities/order_status.h"

#include <iterator>

#include <QStringList>

namespace {

struct OrderStatusEntry {
    OrderStatus status;
    char letter;
    const char* text;
    ColorRole role;
};

// A new status needs its row placed at the index of its enum value; otherwise the static_assert
// stops the build.
constexpr OrderStatusEntry orderStatusEntries[] = {
    {OrderStatus::pending, 'P', "Pending", ColorRole::orderPending},
    {OrderStatus::cooking, 'K', "Cooking", ColorRole::orderCooking},
    {OrderStatus::billed, 'B', "Billed", ColorRole::orderBilled},
    {OrderStatus::completed, 'A', "Completed", ColorRole::orderCompleted},
    {OrderStatus::cancelled, 'C', "Cancelled", ColorRole::orderCancelled},
};

// The table holds every status once, at the index of its value.
constexpr bool orderStatusEntriesInOrder()
{
    for (std::size_t i = 0; i < std::size(orderStatusEntries); ++i) {
        if (static_cast<std::size_t>(orderStatusEntries[i].status) != i)
            return false;
    }
    // The count check catches a table that is missing rows at the end, which the loop alone would
    // pass.
    return std::size(orderStatusEntries) == static_cast<std::size_t>(OrderStatus::cancelled) + 1;
}
static_assert(orderStatusEntriesInOrder());

const OrderStatusEntry& orderStatusEntry(OrderStatus status)
{
    return orderStatusEntries[static_cast<std::size_t>(status)];
}

} // namespace

QString orderStatusLetter(OrderStatus status)
{
    return QString(QLatin1Char(orderStatusEntry(status).letter));
}

std::optional<OrderStatus> orderStatusOfLetter(const QString& letter)
{
    // Only a text of exactly one character can match, and case matters, so "p" names no status.
    if (letter.size() != 1)
        return std::nullopt;
    for (const auto& entry : orderStatusEntries) {
        if (letter.front() == QLatin1Char(entry.letter))
            return entry.status;
    }
    return std::nullopt;
}

QString orderStatusLetters(std::span<const OrderStatus> statuses)
{
    QStringList letters;
    for (const OrderStatus status : statuses)
        letters.append(orderStatusLetter(status));
    // Example: pending and billed give "P,B"; an empty span gives an empty string.
    return letters.join(QLatin1Char(','));
}

QString orderStatusText(OrderStatus status)
{
    return QString::fromLatin1(orderStatusEntry(status).text);
}

ColorRole orderStatusColorRole(OrderStatus status)
{
    return orderStatusEntry(status).role;
}
