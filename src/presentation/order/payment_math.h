#pragma once

#include <cmath>
#include <optional>

#include "domain/entities/order.h"
#include "utils/helpers.h"

// The arithmetic of taking a payment in a primary and an optional secondary currency, shared
// by every screen that takes one (the sale's payment dialog and the order detail's later
// payment). Money settles at the cent: amounts stay unrounded, but what is paid, what is
// still owed and the change compare amounts rounded to the cent, as they are shown.
namespace paymentMath {

// Amounts as they are shown: to the cent.
inline double toCents(double amount)
{
    return helpers::roundToCents(amount);
}

// An amount in a currency of rate `from` expressed in a currency of rate `to` (rates per
// common unit; a missing rate counts as 1): amount / from × to, the division first. None when
// a rate is not above 0 or the result is no finite number, so a field shows nothing rather
// than "inf" or a negative amount.
inline std::optional<double> convert(
    double amount, std::optional<double> fromRate, std::optional<double> toRate)
{
    const double from = fromRate.value_or(1.0);
    const double to = toRate.value_or(1.0);
    if (!(from > 0.0) || !(to > 0.0))
        return std::nullopt;
    const double result = amount / from * to;
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

// What is still owed on an order of that total and received amount: Order::getReceivable, the
// one reckoning of what an order owes (negative when it is overpaid).
inline double receivable(std::optional<double> total, std::optional<double> received)
{
    Order order;
    order.total = total;
    order.receivedAmount = received;
    return order.getReceivable();
}

// The change to give back, to the cent: what was handed over above what is due, none when
// nothing is (or nothing is due to compare with). Both count to the cent, as shown: a total of
// 3724.875 shows as 3,724.88, and 3724.88 handed over leaves no change.
inline std::optional<double> change(double received, std::optional<double> due)
{
    if (!due)
        return std::nullopt;
    const double rest = toCents(toCents(received) - toCents(*due));
    if (!std::isfinite(rest) || rest <= 0.0)
        return std::nullopt;
    return rest;
}

// What is still to be paid on an order, never below 0; 0 when nothing was received yet (a new
// sale starts from an empty field).
inline double amountToPrefill(std::optional<double> total, std::optional<double> received)
{
    if (!received)
        return 0.0;
    const double due = receivable(total, received);
    return due > 0.0 ? due : 0.0;
}

} // namespace paymentMath
