#pragma once

#include <optional>
#include <span>

#include <QString>

#include "core/theme/color_roles.h"

// Where an order stands. The back end and the local database write it as one letter; the
// functions below are the one place that turns letters into statuses and back.
enum class OrderStatus {
    pending, // "P": saved and still open
    cooking, // "K": taken by the kitchen
    billed, // "B": its bill is out, not paid yet
    completed, // "A": paid
    cancelled, // "C"
};

// The letter written for `status`.
QString orderStatusLetter(OrderStatus status);
// The status `letter` names; none for a letter no status has (or an empty one).
std::optional<OrderStatus> orderStatusOfLetter(const QString& letter);
// The letters of `statuses` joined by ",": an order list asking for several at once.
QString orderStatusLetters(std::span<const OrderStatus> statuses);

// The status as the order lists name it ("Pending", "Cooking", …).
QString orderStatusText(OrderStatus status);
// The colour a list shows the status in.
ColorRole orderStatusColorRole(OrderStatus status);
