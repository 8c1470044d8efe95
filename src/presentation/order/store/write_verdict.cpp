#include "presentation/order/store/write_verdict.h"

#include <algorithm>

#include <QUuid>

#include "core/format/numbers.h"

namespace {

// A uuid as one text whatever the back end made of it: lower case, without braces.
QString uuidKey(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QUuid parsed = QUuid::fromString(trimmed);
    if (!parsed.isNull())
        return parsed.toString(QUuid::WithoutBraces);
    QString bare = trimmed.toLower();
    if (bare.startsWith(u'{') && bare.endsWith(u'}'))
        bare = bare.mid(1, bare.size() - 2);
    return bare;
}

bool hasUuid(const std::optional<QString>& uuid)
{
    return uuid && !uuid->trimmed().isEmpty();
}

bool sameCents(std::optional<double> a, std::optional<double> b)
{
    return helpers::roundToCents(a.value_or(0.0)) == helpers::roundToCents(b.value_or(0.0));
}

// How far along an order is: saved (also in the kitchen), billed, paid. A cancelled order is
// along no way a write asks for.
int progressOf(OrderStatus status)
{
    switch (status) {
    case OrderStatus::pending:
    case OrderStatus::cooking:
        return 0;
    case OrderStatus::billed:
        return 1;
    case OrderStatus::completed:
        return 2;
    case OrderStatus::cancelled:
        break;
    }
    return -1;
}

const std::vector<std::shared_ptr<Payment>>& paymentsOf(const Order& order)
{
    static const std::vector<std::shared_ptr<Payment>> none;
    return order.payments ? *order.payments : none;
}

std::shared_ptr<Payment> heldPayment(const Order& copy, const Payment& own)
{
    for (const auto& payment : paymentsOf(copy)) {
        if (payment && sameUuid(payment->uuid, own.uuid))
            return payment;
    }
    return nullptr;
}

// Whether the row is the write's order: by id where the back end held it before, by uuid
// otherwise.
bool isWriteOrder(const SentWrite& write, const Order& row)
{
    if (write.orderId)
        return row.id == write.orderId;
    return sameUuid(row.uuid, write.orderUuid);
}

// A row that could be the write's order without saying so: no id where it is looked for by
// id, no uuid otherwise. While one is listed, the reading cannot show the order is missing.
bool unmarked(const SentWrite& write, const std::shared_ptr<Order>& row)
{
    if (!row)
        return true;
    return write.orderId ? !row->id : !hasUuid(row->uuid);
}

// A payment of the copy that could be one of the write's without saying so: no uuid, and not
// among the payments the order held before.
bool unmarkedPayment(const SentWrite& write, const Order& copy)
{
    return std::any_of(paymentsOf(copy).begin(), paymentsOf(copy).end(), [&](const auto& payment) {
        if (!payment)
            return true;
        if (hasUuid(payment->uuid))
            return false;
        return !payment->id
            || std::find(write.paymentIdsBefore.begin(), write.paymentIdsBefore.end(), *payment->id)
            == write.paymentIdsBefore.end();
    });
}

// Whether the copy holds the write: each of its payments by uuid; a new order by its uuid
// alone; a write without payments on an order held before by what it asked the order to be.
bool holdsWrite(const SentWrite& write, const Order& copy)
{
    if (!write.payments.empty())
        return std::all_of(write.payments.begin(), write.payments.end(),
            [&](const Payment& own) { return heldPayment(copy, own) != nullptr; });
    return !write.orderId || heldAsSent(write, copy);
}

WriteVerdict stillInDoubtFor(WriteVerdict::Doubt why, std::shared_ptr<Order> copy = {})
{
    return {WriteVerdict::Kind::inDoubt, why, std::move(copy), false};
}

} // namespace

SentWrite SentWrite::sale(const Order& sent)
{
    SentWrite write;
    write.orderUuid = sent.uuid;
    write.orderId = sent.id;
    for (const auto& payment : paymentsOf(sent)) {
        if (!payment)
            continue;
        if (payment->id)
            write.paymentIdsBefore.push_back(*payment->id);
        else
            write.payments.push_back(*payment);
    }
    write.total = sent.total.value_or(0.0);
    write.status = sent.status;
    return write;
}

SentWrite SentWrite::payment(const Order& order, const Payment& payment)
{
    SentWrite write;
    write.orderUuid = order.uuid;
    write.orderId = order.id;
    for (const auto& earlier : paymentsOf(order)) {
        if (earlier && earlier->id)
            write.paymentIdsBefore.push_back(*earlier->id);
    }
    Payment own = payment;
    own.order.reset();
    write.payments.push_back(std::move(own));
    write.total = order.total.value_or(0.0);
    return write;
}

bool sameUuid(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return hasUuid(a) && hasUuid(b) && uuidKey(*a) == uuidKey(*b);
}

bool heldAsSent(const SentWrite& write, const Order& copy)
{
    if (!sameCents(copy.total, write.total))
        return false;
    if (write.status
        && (!copy.status || progressOf(*copy.status) < std::max(0, progressOf(*write.status))))
        return false;
    return std::all_of(write.payments.begin(), write.payments.end(), [&](const Payment& own) {
        const std::shared_ptr<Payment> held = heldPayment(copy, own);
        return held && sameCents(held->amount, own.amount);
    });
}

bool readingAgrees(const OrdersReading& reading)
{
    if (reading.unreadable || reading.pages.empty())
        return false;
    const std::optional<Meta>& first = reading.pages.front().meta;
    if (!first || !first->lastPage || !first->total || !first->perPage)
        return false;
    const qint64 lastPage = *first->lastPage;
    const qint64 total = *first->total;
    const qint64 perPage = *first->perPage;
    if (perPage < 1 || total < 0 || lastPage != std::max<qint64>(1, (total + perPage - 1) / perPage)
        || qint64(reading.pages.size()) != lastPage)
        return false;
    qint64 rows = 0;
    qint64 number = 0;
    for (const OrdersResponse& page : reading.pages) {
        ++number;
        const std::optional<Meta>& meta = page.meta;
        if (!page.data || !meta || meta->currentPage != number || meta->lastPage != lastPage
            || meta->total != total)
            return false;
        const qint64 held = qint64(page.data->size());
        if (number < lastPage && held != perPage)
            return false;
        rows += held;
    }
    return rows == total;
}

WriteVerdict writeVerdict(const SentWrite& write, const OrdersReading& reading)
{
    std::shared_ptr<Order> copy;
    bool couldBeIt = false;
    for (const OrdersResponse& page : reading.pages) {
        for (const auto& row : page.data.value_or(std::vector<std::shared_ptr<Order>> {})) {
            if (row && !copy && isWriteOrder(write, *row))
                copy = row;
            else if (unmarked(write, row))
                couldBeIt = true;
        }
    }
    if (copy && holdsWrite(write, *copy))
        return {
            WriteVerdict::Kind::stored, WriteVerdict::Doubt::none, copy, !heldAsSent(write, *copy)};
    // A new order is sent with its payments in one request: its copy without them is no
    // copy this terminal can believe. An order held before and not found is not either.
    if ((copy && !write.orderId) || (!copy && write.orderId))
        return stillInDoubtFor(WriteVerdict::Doubt::unreadable, copy);
    // The order held before is found: whether the write is there is its payments' word. A
    // write whose order is not found is missing only from a reading that agrees with itself.
    const bool evidence
        = copy ? !unmarkedPayment(write, *copy) : !couldBeIt && readingAgrees(reading);
    if (!evidence)
        return stillInDoubtFor(WriteVerdict::Doubt::unreadable, copy);
    if (!reading.afterSettle)
        return stillInDoubtFor(WriteVerdict::Doubt::settling, copy);
    return {WriteVerdict::Kind::notStored, WriteVerdict::Doubt::none, copy, false};
}
