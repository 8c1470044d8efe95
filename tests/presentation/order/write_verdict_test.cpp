/*
 * Tests the judgement of a write whose outcome is unknown. Each table row builds the order as it
 * was sent and a reading of the back end's order list, then checks the kind, doubt and differs
 * flag that writeVerdict returns. The helpers build payments, listed copies whose received amount
 * is summed from their payments, pages wrapped in a meta envelope, and readings marked unreadable
 * or begun after the settle time. A second test judges a later payment sent through
 * SentWrite::payment, and checks the uuid matching rules of sameUuid.
 */
#include <gtest/gtest.h>

#include <functional>

#include "presentation/order/store/write_verdict.h"

namespace {

const QString verdictSaleUuid = QStringLiteral("5f0c2a3e-8d41-4b7a-9c62-1e3f4a5b6c7d");
const QString verdictPaymentUuid = QStringLiteral("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");

// Payments as sent leave id empty, and listed copies pass the back end's id. A uuid of nullopt
// models a payment that was received earlier without one.
std::shared_ptr<Payment> verdictPayment(
    std::optional<QString> uuid, double amount, std::optional<qint64> id = std::nullopt)
{
    auto payment = std::make_shared<Payment>();
    payment->uuid = std::move(uuid);
    payment->amount = amount;
    payment->id = id;
    return payment;
}

// Butter paid $2.25: a new sale and its payment, both under uuids of this terminal.
Order newSaleSent()
{
    Order sent;
    sent.uuid = verdictSaleUuid;
    sent.total = 2.25;
    sent.status = OrderStatus::completed;
    sent.payments = std::vector {verdictPayment(verdictPaymentUuid, 2.25)};
    return sent;
}

// Order 000016 ($5.75, $1 received earlier without a uuid) taken back and paid $4.75.
Order takenBackSent()
{
    Order sent;
    sent.id = 16;
    sent.orderNumber = QStringLiteral("000016");
    sent.uuid = QStringLiteral("order-16");
    sent.total = 5.75;
    sent.status = OrderStatus::completed;
    sent.payments = std::vector {
        verdictPayment(std::nullopt, 1.0, 501), verdictPayment(verdictPaymentUuid, 4.75)};
    return sent;
}

// A copy of a listed order as a back end writes it.
std::shared_ptr<Order> listed(std::optional<qint64> id, std::optional<QString> uuid, double total,
    std::vector<std::shared_ptr<Payment>> payments, OrderStatus status = OrderStatus::completed)
{
    auto row = std::make_shared<Order>();
    row->id = id;
    row->uuid = std::move(uuid);
    row->total = total;
    row->status = status;
    // Received is the sum of the payment amounts, with a missing amount counted as 0. For the
    // taken-back copy this gives 1.0 + 4.75 = 5.75, equal to the total.
    double received = 0;
    for (const auto& payment : payments)
        received += payment->amount.value_or(0);
    row->receivedAmount = received;
    row->payments = std::move(payments);
    return row;
}

// One page in the back end's envelope.
OrdersResponse listPage(std::vector<std::shared_ptr<Order>> rows, qint64 current, qint64 last,
    qint64 total, qint64 perPage = 50)
{
    // perPage defaults to 50. The malformed cases build this envelope with a current page, last
    // page or total that does not fit the rows.
    OrdersResponse page;
    page.data = std::move(rows);
    Meta meta;
    meta.currentPage = current;
    meta.lastPage = last;
    meta.total = total;
    meta.perPage = perPage;
    page.meta = meta;
    return page;
}

// Rows of other sales of the same cashier, each with a uuid of its own.
std::vector<std::shared_ptr<Order>> otherSales(int count, int from = 0)
{
    std::vector<std::shared_ptr<Order>> rows;
    // Ids are 1000+i, payment ids are 2000+i and uuids are "other-i". Passing from lets a second
    // page continue the numbering without repeats: otherSales(3, 50) gives other-50 to other-52.
    for (int i = from; i < from + count; ++i)
        rows.push_back(listed(1000 + i, QStringLiteral("other-%1").arg(i), 1.0,
            {verdictPayment(QStringLiteral("other-payment-%1").arg(i), 1.0, 2000 + i)}));
    return rows;
}

// A reading of one whole page holding `rows`, begun before or after the settle time.
OrdersReading onePage(std::vector<std::shared_ptr<Order>> rows, bool afterSettle)
{
    // The count is read before rows is moved into the page. Using it as the total keeps a single
    // page's envelope consistent, for example three rows with total 3 and last page 1.
    const qint64 count = qint64(rows.size());
    return OrdersReading {{listPage(std::move(rows), 1, 1, count)}, false, afterSettle};
}

// The sale's copy as stored, under id 77 with payment id 78. Its uuids can be passed in so that
// rows can check matching against upper-case and braced forms.
std::shared_ptr<Order> theSale(QString uuid = verdictSaleUuid, QString payment = verdictPaymentUuid)
{
    return listed(77, std::move(uuid), 2.25, {verdictPayment(std::move(payment), 2.25, 78)});
}

// One case of the table. kind, doubt and differs are the expected verdict, and differs defaults to
// false.
struct VerdictRow {
    const char* name;
    std::function<Order()> sent;
    std::function<OrdersReading()> reading;
    WriteVerdict::Kind kind;
    WriteVerdict::Doubt doubt;
    bool differs = false;
};

using Kind = WriteVerdict::Kind;
using Doubt = WriteVerdict::Doubt;

std::vector<VerdictRow> verdictRows()
{
    // Places the row second, between two other sales, so the sale has to be found among other rows
    // rather than taken from either end.
    const auto withOthers = [](std::shared_ptr<Order> row) {
        std::vector<std::shared_ptr<Order>> rows = otherSales(2);
        rows.insert(rows.begin() + 1, std::move(row));
        return rows;
    };
    // Throughout the table, an absent write is in doubt with settling before the settle time and
    // notStored after it. A reading that cannot rule the write in or out is in doubt with
    // unreadable, whatever the time.
    return {
        {"found", newSaleSent, [=] { return onePage(withOthers(theSale()), false); }, Kind::stored,
            Doubt::none},
        {"found in upper case", newSaleSent,
            [=] {
                return onePage(
                    withOthers(theSale(verdictSaleUuid.toUpper(), verdictPaymentUuid.toUpper())),
                    false);
            },
            Kind::stored, Doubt::none},
        {"found in braces", newSaleSent,
            [=] {
                return onePage(withOthers(theSale(u'{' + verdictSaleUuid + u'}',
                                   u'{' + verdictPaymentUuid.toUpper() + u'}')),
                    true);
            },
            Kind::stored, Doubt::none},
        {"found, holding another total than was sent", newSaleSent,
            [] {
                // A stored copy whose total, payment amount or status departs from what was sent
                // is still expected as stored, but with differs set.
                auto row = theSale();
                row->total = 0.01;
                return onePage({row}, false);
            },
            Kind::stored, Doubt::none, true},
        {"found, holding another amount for its payment", newSaleSent,
            [] {
                auto row = theSale();
                row->payments->front()->amount = 5.5;
                return onePage({row}, false);
            },
            Kind::stored, Doubt::none, true},
        {"found, holding it as saved, not paid", newSaleSent,
            [] {
                auto row = theSale();
                row->status = OrderStatus::pending;
                return onePage({row}, true);
            },
            Kind::stored, Doubt::none, true},
        {"found without its payment, total 0.01", newSaleSent,
            [] { return onePage({listed(77, verdictSaleUuid, 0.01, {})}, true); }, Kind::inDoubt,
            Doubt::unreadable},
        {"lacking, before the settle time", newSaleSent,
            [] { return onePage(otherSales(3), false); }, Kind::inDoubt, Doubt::settling},
        {"lacking, after the settle time", newSaleSent, [] { return onePage(otherSales(3), true); },
            Kind::notStored, Doubt::none},
        {"lacking from every page of two, after the settle time", newSaleSent,
            [] {
                // Two full pages, 50 + 3 = 53 rows, matching total 53 and last page 2. Every page
                // is present and none holds the sale, so it is judged not stored.
                return OrdersReading {
                    {listPage(otherSales(50), 1, 2, 53), listPage(otherSales(3, 50), 2, 2, 53)},
                    false, true};
            },
            Kind::notStored, Doubt::none},
        {"lacking, a row without a uuid", newSaleSent,
            [] {
                // A row under the sale's id 77 with no uuid cannot be matched or excluded, so the
                // reading is expected to be unreadable rather than notStored.
                std::vector<std::shared_ptr<Order>> rows = otherSales(2);
                rows.push_back(listed(77, std::nullopt, 2.25, {}));
                return onePage(rows, true);
            },
            Kind::inDoubt, Doubt::unreadable},
        {"no data", newSaleSent,
            [] {
                // The page keeps its meta but loses its data member entirely, which differs from
                // an empty list of rows.
                OrdersReading reading = onePage({}, true);
                reading.pages.front().data.reset();
                return reading;
            },
            Kind::inDoubt, Doubt::unreadable},
        {"no meta", newSaleSent,
            [] {
                OrdersReading reading = onePage(otherSales(2), true);
                reading.pages.front().meta.reset();
                return reading;
            },
            Kind::inDoubt, Doubt::unreadable},
        {"page 1 empty of 3", newSaleSent,
            [] {
                // The envelope claims 3 pages and 120 rows, yet page 1 holds none, so absence
                // cannot be concluded.
                return OrdersReading {{listPage({}, 1, 3, 120)}, false, true};
            },
            Kind::inDoubt, Doubt::unreadable},
        {"last page 1, the sale on page 2", newSaleSent,
            [] {
                // Fifty rows on a page that claims to be the last, under a total of 51: one row is
                // counted but not delivered.
                return OrdersReading {{listPage(otherSales(50), 1, 1, 51)}, false, true};
            },
            Kind::inDoubt, Doubt::unreadable},
        {"last page 10^15", newSaleSent,
            [] {
                // A last page far beyond two rows is expected to be rejected instead of taken as a
                // count of pages to expect.
                return OrdersReading {
                    {listPage(otherSales(2), 1, 1'000'000'000'000'000, 2)}, false, true};
            },
            Kind::inDoubt, Doubt::unreadable},
        {"last page -1", newSaleSent,
            [] {
                return OrdersReading {{listPage(otherSales(2), 1, -1, 2)}, false, true};
            },
            Kind::inDoubt, Doubt::unreadable},
        {"total 9999 on one page", newSaleSent,
            [] {
                // A total of 9999 against two rows on a single last page is inconsistent.
                return OrdersReading {{listPage(otherSales(2), 1, 1, 9999)}, false, true};
            },
            Kind::inDoubt, Doubt::unreadable},
        {"another page than was asked", newSaleSent,
            [] {
                // The only page read reports itself as page 2, so page 1 was never seen.
                return OrdersReading {{listPage(otherSales(2), 2, 1, 2)}, false, true};
            },
            Kind::inDoubt, Doubt::unreadable},
        {"a page that could not be read", newSaleSent,
            [] {
                OrdersReading reading = onePage(otherSales(2), true);
                reading.unreadable = true;
                return reading;
            },
            Kind::inDoubt, Doubt::unreadable},
        {"taken back: the order with its payment", takenBackSent,
            [] {
                // The order is matched by its uuid order-16 and the new payment by its own uuid.
                // Payment 501, which has no uuid, was already on the order as sent.
                return onePage({listed(16, QStringLiteral("order-16"), 5.75,
                                   {verdictPayment(std::nullopt, 1.0, 501),
                                       verdictPayment(verdictPaymentUuid, 4.75, 502)})},
                    false);
            },
            Kind::stored, Doubt::none},
        {"taken back: the order without the payment, before the settle time", takenBackSent,
            [] {
                // The order is there, but without the new payment. Before the settle time this is
                // expected to be settling.
                return onePage({listed(16, QStringLiteral("order-16"), 5.75,
                                   {verdictPayment(std::nullopt, 1.0, 501)})},
                    false);
            },
            Kind::inDoubt, Doubt::settling},
        {"taken back: the order without the payment, after the settle time", takenBackSent,
            [] {
                return onePage({listed(16, QStringLiteral("order-16"), 5.75,
                                   {verdictPayment(std::nullopt, 1.0, 501)})},
                    true);
            },
            Kind::notStored, Doubt::none},
        {"taken back: a payment without a uuid that it did not hold", takenBackSent,
            [] {
                // A second payment without a uuid, of the same 4.75, cannot be told to be the one
                // sent, so the reading is unreadable.
                return onePage({listed(16, QStringLiteral("order-16"), 5.75,
                                   {verdictPayment(std::nullopt, 1.0, 501),
                                       verdictPayment(std::nullopt, 4.75, 502)})},
                    true);
            },
            Kind::inDoubt, Doubt::unreadable},
        {"taken back: the order missing", takenBackSent,
            [] { return onePage(otherSales(2), true); }, Kind::inDoubt, Doubt::unreadable},
        {"a saved order taken back and saved again, held as sent",
            [] {
                // Sent back as saved (pending) with only the earlier payment. The copy's cooking
                // status is still expected as stored without differs.
                Order sent = takenBackSent();
                sent.payments->pop_back();
                sent.status = OrderStatus::pending;
                return sent;
            },
            [] {
                return onePage({listed(16, QStringLiteral("order-16"), 5.75,
                                   {verdictPayment(std::nullopt, 1.0, 501)}, OrderStatus::cooking)},
                    false);
            },
            Kind::stored, Doubt::none},
        {"a saved order taken back and saved again, held as before",
            [] {
                // Sent with total 7.0, but the copy after the settle time still holds the earlier
                // 5.75 and pending, so the new write is judged not stored.
                Order sent = takenBackSent();
                sent.payments->pop_back();
                sent.total = 7.0;
                sent.status = OrderStatus::pending;
                return sent;
            },
            [] {
                return onePage({listed(16, QStringLiteral("order-16"), 5.75,
                                   {verdictPayment(std::nullopt, 1.0, 501)}, OrderStatus::pending)},
                    true);
            },
            Kind::notStored, Doubt::none},
    };
}

// The one judgement of a write in doubt, over a table of readings.
TEST(WriteVerdictTest, EachReadingGivesTheBackEndsWordOrNone)
{
    // SCOPED_TRACE tags each failure with the row's name, so one loop can report the failing case.
    for (const VerdictRow& row : verdictRows()) {
        SCOPED_TRACE(row.name);
        const Order sent = row.sent();
        // sent is kept alive in a named local for the call, and each row's reading is built
        // afresh.
        const WriteVerdict verdict = writeVerdict(SentWrite::sale(sent), row.reading());
        EXPECT_EQ(verdict.kind, row.kind);
        EXPECT_EQ(verdict.doubt, row.doubt);
        EXPECT_EQ(verdict.differs, row.differs);
        // A stored verdict must carry the back end's copy. ASSERT ends the test at the first row
        // without one.
        if (verdict.stored()) {
            ASSERT_TRUE(verdict.copy);
        }
    }
}

// A later payment is judged as the sale's own payment is: by its uuid on the order's copy.
TEST(WriteVerdictTest, ALaterPaymentIsStoredOnlyUnderItsOwnUuid)
{
    Order order = takenBackSent();
    order.payments->pop_back();
    const auto payment = verdictPayment(verdictPaymentUuid, 4.75);
    // The order as sent holds only payment 501, and the payment under judgement is the 4.75 one
    // with the terminal's uuid.
    const SentWrite write = SentWrite::payment(order, *payment);
    const auto copyWith = [](std::vector<std::shared_ptr<Payment>> payments) {
        return onePage({listed(16, QStringLiteral("order-16"), 5.75, std::move(payments))}, true);
    };
    EXPECT_TRUE(writeVerdict(write,
        copyWith({verdictPayment(std::nullopt, 1.0, 501),
            verdictPayment(verdictPaymentUuid.toUpper(), 4.75, 502)}))
                    .stored());
    // Received grew by the amount, but no payment says it is this one.
    const WriteVerdict other = writeVerdict(write,
        copyWith({verdictPayment(std::nullopt, 1.0, 501),
            verdictPayment(QStringLiteral("another-till"), 4.75, 503)}));
    // The copy's received amount reaches 5.75, but the 4.75 payment carries another uuid, so the
    // write is judged not stored.
    EXPECT_TRUE(other.notStored());
    // sameUuid ignores case and braces, and is expected to treat two absent or two empty uuids as
    // no match.
    EXPECT_TRUE(sameUuid(QStringLiteral("{A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D}"),
        QStringLiteral("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d")));
    EXPECT_FALSE(sameUuid(std::nullopt, std::nullopt));
    EXPECT_FALSE(sameUuid(QString(), QString()));
}

} // namespace
