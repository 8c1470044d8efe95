#pragma once

// The arithmetic of the order detail's payment form, kept free of widgets so that it can be
// checked on its own and shared with the sale screen later.

#include <cmath>
#include <optional>

#include "utils/helpers.h"

namespace orderPayment {

// A currency's rate as the form uses it: a missing rate counts 1.
inline double rateOf(std::optional<double> rate)
{
    return rate.value_or(1.0);
}

// The amount in one currency expressed in the other: amount / from x to. Absent when a rate is
// not above 0 or the result is not a number, so that the form shows nothing rather than "inf".
inline std::optional<double> convert(
    double amount, std::optional<double> fromRate, std::optional<double> toRate)
{
    const double from = rateOf(fromRate);
    const double to = rateOf(toRate);
    if (!(from > 0) || !(to > 0))
        return std::nullopt;
    const double converted = amount / from * to;
    if (!std::isfinite(converted))
        return std::nullopt;
    return converted;
}

// What is still owed on an order, settled at the cent; negative when it is overpaid.
inline double receivable(std::optional<double> total, std::optional<double> received)
{
    return helpers::roundToCents(
        helpers::roundToCents(total.value_or(0.0)) - helpers::roundToCents(received.value_or(0.0)));
}

// The change to give back for an amount entered against what is due; absent when the amount
// does not exceed it by a shown cent (6.34 typed against 16.34 - 10 owes nothing back).
inline std::optional<double> change(double entered, std::optional<double> due)
{
    if (!due || !(std::round((entered - *due) * 100) > 0))
        return std::nullopt;
    return entered - *due;
}

} // namespace orderPayment
