#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "domain/entities/order.h"

// A write this terminal sent without learning its outcome (its answer was lost, could not be
// read, or the program ended first), named by what went out under its own uuids: a sale, or a
// payment on an order the back end already held. Its uuids mean exactly what first went out
// under them (design decision 31).
struct SentWrite {
    // The order's uuid as sent.
    std::optional<QString> orderUuid;
    // The order's id where the back end held the order before this write (an order taken back
    // into the cart, an order paid later): its uuid is then no proof of this write.
    std::optional<qint64> orderId;
    // The payments that went out with this write, each under a uuid of its own.
    std::vector<Payment> payments;
    // The ids of the payments the order held before this write.
    std::vector<qint64> paymentIdsBefore;
    // What the write asked the order to be: its total, and its status where one was sent.
    double total = 0;
    std::optional<OrderStatus> status;

    // The sale as it went out: its own payments are those without a server id.
    static SentWrite sale(const Order& sent);
    // A payment on `order`, an order the back end holds.
    static SentWrite payment(const Order& order, const Payment& payment);
};

// One reading of the back end's orders: the pages as they were answered, page 1 first.
struct OrdersReading {
    std::vector<OrdersResponse> pages;
    // A page that could not be read at all (not JSON, members of the wrong type) ended it.
    bool unreadable = false;
    // Begun after the settle time: no attempt of the write could still reach the back end.
    bool afterSettle = false;
};

// What the back end's word says of a sent write.
struct WriteVerdict {
    enum class Kind {
        // The back end's copy holds the write's own uuids.
        stored,
        // No attempt of it can arrive any more, and a reading that agrees with itself lacks it.
        notStored,
        // Anything else: it stays as it was sent, frozen.
        inDoubt,
    };
    // Why it is still in doubt.
    enum class Doubt {
        none,
        // The reading lacks it, but an attempt may still reach the back end.
        settling,
        // The reading contradicts itself, or could not be read: no evidence either way.
        unreadable,
    };

    Kind kind = Kind::inDoubt;
    Doubt doubt = Doubt::unreadable;
    // The back end's copy of the order: holding the write when stored; as it is, without it,
    // where the write is on an order the back end held before.
    std::shared_ptr<Order> copy;
    // Stored, but the copy holds other amounts than the write sent (its total, a payment's
    // amount) or not the status it asked for: what the cashier took is not what it holds.
    bool differs = false;

    bool stored() const { return kind == Kind::stored; }
    bool notStored() const { return kind == Kind::notStored; }
    bool inDoubt() const { return kind == Kind::inDoubt; }
};

// The one judgement of a sent write over a reading of the back end's orders: stored when a
// copy of its order holds its own uuids (compared as a back end may write them: any case, with
// or without braces); not stored only when the reading began after the settle time and agrees
// with itself (every page there, rows and page counts as its totals say, every row with a
// uuid) yet lacks it; in doubt otherwise.
WriteVerdict writeVerdict(const SentWrite& write, const OrdersReading& reading);

// Whether `copy`, the back end's copy holding the write, holds what the write sent: its total
// and each of its payments' amounts, and a status at least as far along as the one it asked
// for (a saved order the kitchen took is still saved).
bool heldAsSent(const SentWrite& write, const Order& copy);

// Whether two uuids name the same record, as a back end may write them (case, braces).
bool sameUuid(const std::optional<QString>& a, const std::optional<QString>& b);

// Whether the reading agrees with itself: every page it names was read, each page is the one
// asked for, no page before the last is short, and the rows add up to the total it names.
bool readingAgrees(const OrdersReading& reading);

// How long after a write's last attempt ended it may still reach the back end: a request the
// back end receives late is applied then. Past it, a reading that lacks the write is the back
// end's word that it is not stored. The later payment's looks end at the same time.
inline constexpr std::chrono::milliseconds writeSettleTime {50'000};
