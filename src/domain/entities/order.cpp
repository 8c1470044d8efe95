/*
 * Reads and writes orders, their lines, their payments and the paged order list as JSON, and works
 * out an order's money from its lines and payments. Order::calculate first runs each line's own
 * calculate. It then sums the line totals into the subtotal and the payments into the received
 * amount, takes the discount from getDiscountPrice and applies tax last. isPaid and getReceivable
 * compare those results to the cent. The status travels as one letter through the order_status
 * functions, and a letter they do not know is kept in unknownStatus. deepCopy replaces the shared
 * records one level down, so edits to the copy's lines, payments and linked records leave the
 * original untouched.
 */
#include "domain/entities/order.h"

#include <algorithm>

#include "core/format/dates.h"
#include "core/format/numbers.h"
#include "domain/entities/currency.h"
#include "domain/entities/entity_helpers.h"
#include "domain/entities/table_model.h"

namespace {

// Gives a new object built from *record, or null for a null pointer. The new object's own
// shared_ptr members still point at the same objects as the source's, which is why deepCopy
// replaces them one level further down.
template <class T> std::shared_ptr<T> ownCopyOf(const std::shared_ptr<T>& record)
{
    return record ? std::make_shared<T>(*record) : nullptr;
}

} // namespace

OrderItem OrderItem::fromJson(const Json& j)
{
    OrderItem i;
    i.id = json::readInt(j, "id");
    i.name = json::readText(j, "name");
    i.barcode = json::readText(j, "barcode");
    i.price = json::readNumber(j, "price");
    i.quantity = json::readNumber(j, "quantity");
    i.newQuantity = json::readNumber(j, "new_quantity");
    i.completedQuantity = json::readNumber(j, "completed_quantity");
    i.deliveredQuantity = json::readNumber(j, "delivered_quantity");
    i.total = json::readNumber(j, "total");
    i.productId = json::readInt(j, "product_id");
    i.variantId = json::readInt(j, "variant_id");
    i.uuid = json::readText(j, "uuid");
    i.note = json::readText(j, "note");
    i.printerAddress = json::readText(j, "printer_address");
    i.printerPort = json::readInt(j, "printer_port");
    i.product = json::readShared<Product>(j, "product");
    i.variant = json::readShared<Variant>(j, "variant");
    return i;
}

// The fifteen scalar keys are assigned every time, set or not; only product and variant go through
// writeWhenSet.
Json OrderItem::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["barcode"] = json::write(barcode);
    j["price"] = json::write(price);
    j["quantity"] = json::write(quantity);
    j["new_quantity"] = json::write(newQuantity);
    j["completed_quantity"] = json::write(completedQuantity);
    j["delivered_quantity"] = json::write(deliveredQuantity);
    j["total"] = json::write(total);
    j["product_id"] = json::write(productId);
    j["variant_id"] = json::write(variantId);
    j["uuid"] = json::write(uuid);
    j["note"] = json::write(note);
    j["printer_address"] = json::write(printerAddress);
    j["printer_port"] = json::write(printerPort);
    json::writeWhenSet(j, "product", product);
    json::writeWhenSet(j, "variant", variant);
    return j;
}

// Example: price 2.5 and quantity 3 give 7.5. Because an absent price or quantity counts as 0,
// total always ends up set, never left unset.
void OrderItem::calculate()
{
    total = helpers::roundToCents(price.value_or(0.0) * quantity.value_or(0.0));
}

// Lines that agree on all four parts get equal keys. The variant part comes from the linked
// variant record rather than from variantId, so a line whose variant is not loaded keys as if it
// had no variant.
QString OrderItem::checkKey() const
{
    return entity::joinKey(
        {entity::keyPart(productId), uuid, variant ? variant->uuid : std::nullopt, note});
}

// Two unset values compare equal, so a line with neither quantity counts as completed. A set
// quantity against an unset completedQuantity does not. The comparison is exact on doubles.
bool OrderItem::isCompleted() const
{
    return completedQuantity == quantity;
}

QString OrderItem::getFormatedQuantity() const
{
    return helpers::formatNumber(quantity);
}

QString OrderItem::getFormatedNewQuantity() const
{
    return helpers::formatNumber(newQuantity);
}

QString OrderItem::getFormatedPrice(const Currency* currency) const
{
    return helpers::getAmountWithCurrency(price, currency);
}

Payment Payment::fromJson(const Json& j)
{
    Payment p;
    p.id = json::readInt(j, "id");
    p.uuid = json::readText(j, "uuid");
    p.amount = json::readNumber(j, "amount");
    p.note = json::readText(j, "note");
    p.orderId = json::readInt(j, "order_id");
    p.userId = json::readInt(j, "user_id");
    p.paymentMethodId = json::readInt(j, "payment_method_id");
    p.paymentMethod = json::readShared<PaymentMethod>(j, "payment_method");
    p.createdAt = json::readText(j, "created_at");
    p.updatedAt = json::readText(j, "updated_at");
    p.user = json::readShared<User>(j, "user");
    p.order = json::readShared<Order>(j, "order");
    return p;
}

// payment_method goes through json::write even when it is null, while user and order go through
// writeWhenSet.
Json Payment::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["uuid"] = json::write(uuid);
    j["amount"] = json::write(amount);
    j["note"] = json::write(note);
    j["order_id"] = json::write(orderId);
    j["user_id"] = json::write(userId);
    j["payment_method_id"] = json::write(paymentMethodId);
    j["payment_method"] = json::write(paymentMethod);
    j["created_at"] = json::write(helpers::getFormattedDateTime(createdAt));
    j["updated_at"] = json::write(helpers::getFormattedDateTime(updatedAt));
    json::writeWhenSet(j, "user", user);
    json::writeWhenSet(j, "order", order);
    return j;
}

Order Order::fromJson(const Json& j)
{
    Order o;
    o.subtotal = json::readNumber(j, "subtotal");
    o.title = json::readText(j, "title");
    o.discountType = json::readText(j, "discount_type");
    o.discountPercentage = json::readInt(j, "discount_percentage");
    o.discount = json::readNumber(j, "discount");
    o.total = json::readNumber(j, "total");
    o.receivedAmount = json::readNumber(j, "received_amount");
    // A known letter sets status. Any other text, including an empty or multi-letter one, is kept
    // in unknownStatus so that toJson can write it back unchanged. An absent key leaves both
    // fields unset.
    const std::optional<QString> statusLetter = json::readText(j, "status");
    if (statusLetter) {
        o.status = orderStatusOfLetter(*statusLetter);
        if (!o.status)
            o.unknownStatus = statusLetter;
    }
    o.customerId = json::readInt(j, "customer_id");
    o.userId = json::readInt(j, "user_id");
    o.storeId = json::readInt(j, "store_id");
    o.tableId = json::readInt(j, "table_id");
    o.updatedAt = json::readText(j, "updated_at");
    o.createdAt = json::readText(j, "created_at");
    o.id = json::readInt(j, "id");
    o.orderNumber = json::readText(j, "order_number");
    o.waitingNumber = json::readInt(j, "waiting_number");
    o.uuid = json::readText(j, "uuid");
    o.personCount = json::readInt(j, "person_count");
    o.note = json::readText(j, "note");
    o.showNoteInReceipt = json::readBoolText(j, "show_note_in_receipt");
    o.customer = json::readShared<Customer>(j, "customer");
    o.user = json::readShared<User>(j, "user");
    o.table = json::readShared<TableModel>(j, "table");
    o.payments = json::readSharedList<Payment>(j, "payments");
    o.items = json::readSharedList<OrderItem>(j, "items");
    o.supplierId = json::readInt(j, "supplier_id");
    o.taxType = json::readText(j, "tax_type");
    o.taxName = json::readText(j, "tax_name");
    o.taxRate = json::readNumberOr(j, "tax_rate");
    o.taxAmount = json::readNumberOr(j, "tax_amount");
    o.allowOfflineUsage = json::readBool(j, "allow_offline_usage");
    o.syncError = json::readText(j, "sync_error");
    return o;
}

Json Order::toJson() const
{
    Json j = Json::object();
    j["subtotal"] = json::write(subtotal);
    j["title"] = json::write(title);
    j["discount_type"] = json::write(discountType);
    j["discount_percentage"] = json::write(discountPercentage);
    j["discount"] = json::write(discount);
    j["total"] = json::write(total);
    j["received_amount"] = json::write(receivedAmount);
    // Writes the known status as its letter; otherwise it writes the kept unknown text, or
    // whatever json::write gives for an empty optional when neither field is set.
    j["status"] = status ? json::write(orderStatusLetter(*status)) : json::write(unknownStatus);
    j["customer_id"] = json::write(customerId);
    j["user_id"] = json::write(userId);
    j["store_id"] = json::write(storeId);
    j["table_id"] = json::write(tableId);
    j["updated_at"] = json::write(updatedAt);
    j["created_at"] = json::write(createdAt);
    j["id"] = json::write(id);
    j["order_number"] = json::write(orderNumber);
    j["waiting_number"] = json::write(waitingNumber);
    j["uuid"] = json::write(uuid);
    j["person_count"] = json::write(personCount);
    j["note"] = json::write(note);
    // Always written as a plain bool, false when unset, so reading the result back cannot tell
    // unset from false.
    j["show_note_in_receipt"] = showNoteInReceipt.value_or(false);
    json::writeWhenSet(j, "customer", customer);
    json::writeWhenSet(j, "user", user);
    json::writeWhenSet(j, "table", table);
    json::writeWhenSet(j, "payments", payments);
    json::writeWhenSet(j, "items", items);
    j["supplier_id"] = json::write(supplierId);
    j["tax_type"] = json::write(taxType);
    j["tax_name"] = json::write(taxName);
    // Written as they are read, an absent rate or amount as 0: an order sends and stores the
    // same text whether or not it was read back from it.
    j["tax_rate"] = taxRate.value_or(0.0);
    j["tax_amount"] = taxAmount.value_or(0.0);
    j["allow_offline_usage"] = json::write(allowOfflineUsage);
    json::writeWhenSet(j, "sync_error", syncError);
    return j;
}

Order Order::deepCopy() const
{
    // The member-wise copy starts with every shared_ptr pointing at the original's objects; each
    // one is replaced below.
    Order copy = *this;
    copy.customer = ownCopyOf(customer);
    copy.user = ownCopyOf(user);
    copy.table = ownCopyOf(table);
    if (items) {
        // emplace throws away the vector copied from *this, whose pointers are the original lines,
        // and starts an empty vector in its place.
        std::vector<std::shared_ptr<OrderItem>>& lines = copy.items.emplace();
        lines.reserve(items->size());
        for (const auto& item : *items) {
            std::shared_ptr<OrderItem> line = ownCopyOf(item);
            // A null line stays null, so the positions in the copy match those in the original.
            if (line) {
                line->product = ownCopyOf(item->product);
                line->variant = ownCopyOf(item->variant);
            }
            lines.push_back(std::move(line));
        }
    }
    if (payments) {
        std::vector<std::shared_ptr<Payment>>& taken = copy.payments.emplace();
        taken.reserve(payments->size());
        for (const auto& payment : *payments) {
            std::shared_ptr<Payment> own = ownCopyOf(payment);
            if (own) {
                own->paymentMethod = ownCopyOf(payment->paymentMethod);
                own->user = ownCopyOf(payment->user);
                // The payment's order becomes a separate copy of the order it pointed at, not
                // `copy` itself.
                own->order = ownCopyOf(payment->order);
            }
            taken.push_back(std::move(own));
        }
    }
    return copy;
}

// Example: lines of 10.00 and 5.50 give a subtotal of 15.50. A flat discount of 0.50 leaves 15.00.
// At a rate of 10, "added" tax makes taxAmount 1.50 and total 16.50, while "included" tax makes
// taxAmount 1.36 and leaves total at 15.00.
void Order::calculate()
{
    // Every amount is rounded to the cent as it is computed, so the amount shown is the one
    // prefilled, sent and compared, and the lines of a receipt add up.
    double sum = 0.0;
    if (items) {
        for (const auto& item : *items) {
            // A null line is skipped and adds nothing to the subtotal.
            if (!item)
                continue;
            item->calculate();
            sum += item->total.value_or(0.0);
        }
    }
    subtotal = helpers::roundToCents(sum);

    double received = 0.0;
    if (payments) {
        for (const auto& payment : *payments) {
            if (payment)
                received += payment->amount.value_or(0.0);
        }
    }
    receivedAmount = helpers::roundToCents(received);

    // This must come after subtotal is assigned, because getDiscountPrice reads it. A flat
    // discount also reads the previous discount value and clamps it to the new subtotal.
    discount = helpers::roundToCents(getDiscountPrice());
    // Both dereferences are valid because subtotal and discount were assigned just above.
    const double amount = helpers::roundToCents(*subtotal - *discount);
    total = amount;

    const double rate = taxRate.value_or(0.0);
    // With no positive rate, taxAmount keeps whatever value it had, and total stays at subtotal
    // minus discount.
    if (rate <= 0.0)
        return;
    if (taxType == QStringLiteral("included")) {
        // The price already holds the tax: report the share it contains.
        taxAmount = helpers::roundToCents(amount * rate / (100.0 + rate));
        return;
    }
    // Every tax type other than "included", unset types among them, gets a tax amount at this
    // rate. Only "added" raises the total; any other type leaves total at the pre-tax amount.
    taxAmount = helpers::roundToCents(amount * rate / 100.0);
    if (taxType == QStringLiteral("added"))
        total = helpers::roundToCents(amount + *taxAmount);
}

double Order::getDiscountPrice() const
{
    // A percentage lies in 0-100 and a flat discount within the subtotal: a discount never
    // makes the total negative, even when lines are taken out after it was given.
    const double sum = subtotal.value_or(0.0);
    // A percentage above 100 is cut to 100. A negative one is not raised here; it simply fails the
    // test below.
    const qint64 percentage = std::min<qint64>(discountPercentage.value_or(0), 100);
    // Example: subtotal 40 at 25 percent gives 10, and at 150 percent gives 40. A non-positive
    // percentage, or any other discount type, takes the flat path: 50 against 40 gives 40, and -5
    // gives 0.
    if (discountType == QStringLiteral("percentage") && percentage > 0)
        return sum * double(percentage) / 100.0;
    return std::clamp(discount.value_or(0.0), 0.0, std::max(sum, 0.0));
}

QString Order::getDisplayDiscount(const Currency* currency) const
{
    return helpers::getAmountWithCurrency(discount, currency);
}

QString Order::getFormatedSubtotal(const Currency* currency) const
{
    return helpers::getAmountWithCurrency(subtotal, currency);
}

QString Order::getFormatedTotal(const Currency* currency) const
{
    return helpers::getAmountWithCurrency(total, currency);
}

QString Order::getFormatedReceivedAmount(const Currency* currency) const
{
    return helpers::getAmountWithCurrency(receivedAmount, currency);
}

QString Order::getFormatedTaxAmount(const Currency* currency) const
{
    return helpers::getAmountWithCurrency(taxAmount, currency);
}

QString Order::formattedCreatedAt() const
{
    return helpers::getFormattedDateTime(createdAt);
}

bool Order::isPaid() const
{
    // Settled at the cent: the total as shown, paid, is paid.
    return helpers::roundToCents(total.value_or(0.0))
        <= helpers::roundToCents(receivedAmount.value_or(0.0));
}

double Order::getReceivable() const
{
    // Each side is rounded before the subtraction and the difference is rounded again. Example: a
    // total of 16.50 and 20.00 received give -3.50.
    return helpers::roundToCents(helpers::roundToCents(total.value_or(0.0))
        - helpers::roundToCents(receivedAmount.value_or(0.0)));
}

bool Order::isPending() const
{
    // An unset status equals no enumerator, so an order without a status is neither pending,
    // cooking nor completed.
    return status == OrderStatus::pending;
}

bool Order::isCooking() const
{
    return status == OrderStatus::cooking;
}

bool Order::isCompleted() const
{
    return status == OrderStatus::completed;
}

bool Order::isItemsCompleted() const
{
    // An order with no line list is not items-completed, but an empty list is, and null lines are
    // skipped.
    if (!items)
        return false;
    for (const auto& item : *items) {
        if (item && !item->isCompleted())
            return false;
    }
    return true;
}

QString Order::getStatusText() const
{
    // A cooking order whose lines are all done reads "Cooked", a text that no status of its own
    // has. An order with no status gives an empty string.
    if (isItemsCompleted() && isCooking())
        return QStringLiteral("Cooked");
    if (!status)
        return QString();
    return orderStatusText(*status);
}

std::optional<ColorRole> Order::statusColorRole() const
{
    if (!status)
        return std::nullopt;
    return orderStatusColorRole(*status);
}

std::vector<std::shared_ptr<Payment>> Order::getUnsyncPayments() const
{
    std::vector<std::shared_ptr<Payment>> unsynced;
    if (!payments)
        return unsynced;
    for (const auto& payment : *payments) {
        // The returned pointers are the order's own payment objects, not copies, so a change made
        // through them shows in the order.
        if (payment && !payment->id)
            unsynced.push_back(payment);
    }
    return unsynced;
}

bool Order::hasUnsyncPayments() const
{
    return !getUnsyncPayments().empty();
}

OrdersResponse OrdersResponse::fromJson(const Json& j)
{
    OrdersResponse r;
    // Only the PagedResponse part is assigned from the base reader; the order sums are then read
    // on top of it.
    static_cast<PagedResponse&>(r) = PagedResponse::fromJson(j);
    r.subtotal = json::readReal(j, "subtotal");
    r.discount = json::readReal(j, "discount");
    r.total = json::readReal(j, "total");
    r.receivedAmount = json::readReal(j, "received_amount");
    r.ordersTotalAll = json::readNumber(j, "orders_total_all");
    r.ordersTotalUnpaid = json::readNumber(j, "orders_total_unpaid");
    r.ordersCountAll = json::readIntText(j, "orders_count_all");
    return r;
}

Json OrdersResponse::toJson() const
{
    Json j = PagedResponse::toJson();
    j["subtotal"] = json::write(subtotal);
    j["discount"] = json::write(discount);
    j["total"] = json::write(total);
    j["received_amount"] = json::write(receivedAmount);
    j["orders_total_all"] = json::write(ordersTotalAll);
    j["orders_total_unpaid"] = json::write(ordersTotalUnpaid);
    j["orders_count_all"] = json::write(ordersCountAll);
    return j;
}

// Example: with the sums unset, two orders with totals 10 and 5 give a total of 15, and a second
// call on the same page gives 30. A null order is skipped. A listed order that has no subtotal
// still turns an unset sum into 0.
void OrdersResponse::calculateTotal()
{
    if (!data)
        return;
    for (const auto& order : *data) {
        if (!order)
            continue;
        subtotal = subtotal.value_or(0.0) + order->subtotal.value_or(0.0);
        discount = discount.value_or(0.0) + order->discount.value_or(0.0);
        total = total.value_or(0.0) + order->total.value_or(0.0);
        receivedAmount = receivedAmount.value_or(0.0) + order->receivedAmount.value_or(0.0);
    }
}
