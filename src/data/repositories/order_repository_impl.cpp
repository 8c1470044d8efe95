#include "data/repositories/order_repository_impl.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <map>
#include <set>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

#include "core/files/durable_file.h"
#include "core/http/api_exception.h"
#include "core/local_db/local_database_client.h"
#include "core/store/failure.h"
#include "core/widgets/number_text.h"
#include "platform/document_services.h"
#include "utils/helpers.h"

namespace {

// Whether a later push would send the order: it is new to the back end, or carries a
// payment the back end does not have.
bool reachesThePush(const Order& order)
{
    return !order.id || order.hasUnsyncPayments();
}

// The payment as it is kept on this terminal: a fresh uuid, no server id, taken now. The
// cashier's note goes with it, as it would have gone to the back end online. Its user and
// method are its own copies.
Payment localPaymentOf(const Payment& payment)
{
    Payment local;
    local.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    local.amount = payment.amount;
    local.note = payment.note;
    local.orderId = payment.orderId;
    local.userId = payment.userId;
    if (payment.user)
        local.user = std::make_shared<User>(*payment.user);
    if (payment.paymentMethod) {
        local.paymentMethodId = payment.paymentMethod->id;
        local.paymentMethod = std::make_shared<PaymentMethod>(*payment.paymentMethod);
    }
    local.createdAt = helpers::getStandardFormattedDateTime(QDateTime::currentDateTime());
    return local;
}

// An amount that can be believed: read, finite, not below zero and no larger than any amount
// this terminal lets a person enter.
bool soundAmount(const std::optional<double>& amount)
{
    return amount && std::isfinite(*amount) && *amount >= 0.0
        && *amount <= FormParts::largestFieldNumber;
}

// A quantity or a total that can be believed: as an amount, but below zero too (a line of
// goods taken back, a sale that gives money back).
bool soundSigned(const std::optional<double>& value)
{
    return value && soundAmount(std::abs(*value));
}

// Whether the stored member `key` of `object` is written as a number (as toJson writes every
// amount), or absent where `required` is false. The reader takes a number written as text,
// which this terminal never writes.
bool writtenAsNumber(const Json& object, const char* key, bool required = true)
{
    if (!object.is_object())
        return false;
    const auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return !required;
    return member->is_number();
}

// Whether every member of the stored list `key` of `object` holds its `amounts` as numbers.
bool listWrittenAsNumbers(
    const Json& object, const char* key, std::initializer_list<const char*> amounts)
{
    const auto members = object.find(key);
    if (members == object.end() || members->is_null())
        return true;
    if (!members->is_array())
        return false;
    return std::all_of(members->begin(), members->end(), [&](const Json& member) {
        return std::all_of(amounts.begin(), amounts.end(),
            [&](const char* amount) { return writtenAsNumber(member, amount); });
    });
}

// Whether the stored record holds its amounts as this terminal writes them: a sale its total,
// its lines' prices and quantities and its payments' amounts; a payment its amount, what the
// order had received before it and the amounts of the order's earlier payments (the rest of
// that order is the back end's copy, kept as it came).
bool amountsWrittenAsNumbers(const Json& stored, const WriteInDoubt& write)
{
    const auto order = stored.find("order");
    if (order == stored.end() || !order->is_object()
        || !listWrittenAsNumbers(*order, "payments", {"amount"}))
        return false;
    if (write.isSale())
        return writtenAsNumber(*order, "total")
            && listWrittenAsNumbers(*order, "items", {"price", "quantity"});
    const auto payment = stored.find("payment");
    return payment != stored.end() && writtenAsNumber(*payment, "amount")
        && writtenAsNumber(stored, "received_before", false);
}

// Whether a sale's lines, total and payments agree with one another as the cart made them: the
// total is what its lines, discount and tax come to (to the cent), and at most one payment has
// not reached the back end (the sale's own; the others are the back end's, with their ids).
bool saleAgrees(const Order& sale)
{
    const auto lines = sale.items.value_or(std::vector<std::shared_ptr<OrderItem>> {});
    if (lines.empty() || !soundSigned(sale.total))
        return false;
    const bool linesSound = std::all_of(lines.begin(), lines.end(), [](const auto& line) {
        return line && soundSigned(line->quantity) && soundAmount(line->price);
    });
    if (!linesSound)
        return false;
    Order again = sale.deepCopy();
    again.calculate();
    constexpr double cent = 0.01;
    if (!again.total || std::abs(*again.total - *sale.total) > cent + 1e-9)
        return false;
    const auto payments = sale.payments.value_or(std::vector<std::shared_ptr<Payment>> {});
    return std::count_if(payments.begin(), payments.end(), [](const auto& payment) {
        return payment && !payment->id;
    }) <= 1;
}

// Whether a record read back from the disk can be believed, as an answer is checked: every
// amount written as a number and within what can be entered; a sale whose uuid is its order's
// and whose lines, total and payments agree; a payment whose uuid is the record's, taken on the
// order kept beside it.
bool soundWriteInDoubt(const WriteInDoubt& write, const Json& stored)
{
    if (!write.uuid || !write.kind || !write.order || !amountsWrittenAsNumbers(stored, write))
        return false;
    for (const auto& payment :
        write.order->payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (!payment || !soundAmount(payment->amount))
            return false;
    }
    if (write.isPayment()) {
        return write.payment && soundAmount(write.payment->amount)
            && write.payment->uuid == write.uuid
            && (!write.payment->orderId || write.payment->orderId == write.order->id);
    }
    return write.order->uuid == write.uuid && saleAgrees(*write.order);
}

// The identity a damaged record is set aside under: its uuid where that is a text, else one
// made of its place in the collection.
QString damagedIdentity(const DbRecord& record)
{
    const auto uuid = record.value.find("uuid");
    if (uuid != record.value.end() && uuid->is_string() && !uuid->get<std::string>().empty())
        return QString::fromStdString(uuid->get<std::string>());
    return QStringLiteral("damaged-%1").arg(record.key);
}

// A copy of a damaged record, as it is stored, in the documents folder under a name of its
// identity; absent when it could not be written.
std::optional<QString> copyDamagedWrite(const QString& identity, const Json& stored)
{
    const QString folderPath = DocumentServices::current().documentsFolder();
    if (folderPath.isEmpty() || !QDir().mkpath(folderPath))
        return std::nullopt;
    QString name = identity;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("_"));
    const QString path = QDir(folderPath).filePath(QStringLiteral("in-doubt-%1.json").arg(name));
    QString reason;
    if (!writeWholeFile(path, json::dump(stored), &reason)) {
        qWarning().noquote() << "damaged record in doubt not copied:" << path << reason;
        return std::nullopt;
    }
    return QDir::toNativeSeparators(path);
}

// What a damaged record is kept as once it is copied: its identity and where the copy is, and
// every member the reader takes emptied, so the note reads whole whatever else was stored.
Json setAsideNote(const QString& identity, const QString& copy)
{
    Json note = Json::object();
    for (const char* member : {"kind", "user_id", "user_name", "store_id", "order", "payment",
             "received_before", "not_found"})
        note[member] = nullptr;
    note["uuid"] = json::write(identity);
    note["set_aside_at"] = json::write(copy);
    return note;
}

} // namespace

QCoro::Task<OrdersResponse> OrderRepositoryImpl::getOrders(GetOrdersParams params)
{
    co_return co_await m_api.getOrders(std::move(params));
}

QCoro::Task<OrderList> OrderRepositoryImpl::getLocalTempOrders(GetOrdersParams params)
{
    std::vector<DbFilter> filters {DbFilter::equals("status", json::write(params.status))};
    co_return co_await m_dataSource.getTempOrdersFromDb(std::move(filters));
}

QCoro::Task<Order> OrderRepositoryImpl::insert(Order order)
{
    // The order is this call's own value: its caller hands over a copy that shares no line or
    // payment with a screen, so the copy kept below holds what was sent.
    const std::optional<QString> saleUuid = order.uuid;
    // A sale sent again while its first sending is in doubt stays in doubt whatever this
    // attempt meets short of an answer: the first may be stored.
    const bool alreadyInDoubt = co_await heldInDoubt(saleUuid);
    co_await keepSaleInDoubt(order);
    std::exception_ptr failure;
    try {
        // The back end gets the payments it does not hold yet (a reopened order's earlier
        // payments carry its ids).
        Order sent = order;
        if (sent.payments)
            std::erase_if(
                *sent.payments, [](const auto& payment) { return payment && payment->id; });
        Order stored = co_await m_api.insert(std::move(sent));
        co_await forgetDoubtOf(saleUuid);
        co_return stored;
    } catch (...) {
        failure = std::current_exception();
    }
    // Kept here only when the back end cannot be reached or no longer knows the sign-in, the
    // store sells offline, and a later push will send the order; otherwise the cashier must see
    // the failure.
    const Failure::Kind kind = Failure::kindOf(failure);
    const bool keptAsUnsent
        = (kind == Failure::Kind::connection || kind == Failure::Kind::unauthenticated)
        && order.allowOfflineUsage == true && reachesThePush(order);
    // A sale that may be stored, or that the end of the session cut off, stays in doubt: it
    // comes back to the cart, with its uuid, after a restart.
    if (keptAsUnsent
        || (!alreadyInDoubt
            && !(leavesWriteInDoubt(kind) || kind == Failure::Kind::unauthenticated)))
        co_await forgetDoubtOf(saleUuid);
    if (!keptAsUnsent)
        std::rethrow_exception(failure);
    // Every payment counts in what the kept order has received.
    Order copy = std::move(order);
    copy.calculate();
    co_await recordStore(copy);
    // Awaited: a sale is reported saved only once it is stored.
    co_await m_dataSource.insertOrUpdate(copy);
    // The session still ends, and the cashier learns where the sale went.
    if (kind == Failure::Kind::unauthenticated)
        throw SessionEndedError("sale_kept_session_ended", true);
    co_return copy;
}

QCoro::Task<bool> OrderRepositoryImpl::remove(Order order)
{
    co_return co_await m_api.remove(std::move(order));
}

QCoro::Task<Payment> OrderRepositoryImpl::addPayment(Payment payment)
{
    // An order that only this terminal has cannot take a payment on the back end.
    if (!payment.order || !payment.order->id)
        co_return co_await addPaymentLocally(std::move(payment));
    const std::optional<QString> paymentUuid = payment.uuid;
    co_await keepPaymentInDoubt(payment);
    std::exception_ptr failure;
    try {
        Payment taken = co_await m_api.addPayment(payment);
        co_await forgetDoubtOf(paymentUuid);
        co_return taken;
    } catch (...) {
        failure = std::current_exception();
    }
    const Failure::Kind kind = Failure::kindOf(failure);
    if (!leavesWriteInDoubt(kind))
        co_await forgetDoubtOf(paymentUuid);
    if (kind != Failure::Kind::connection)
        std::rethrow_exception(failure);
    co_return co_await addPaymentLocally(std::move(payment));
}

QCoro::Task<Payment> OrderRepositoryImpl::addPaymentLocally(Payment payment)
{
    Payment local = localPaymentOf(payment);
    if (!payment.order)
        co_return local;
    // Only this terminal's copy of the order takes the payment (the copy's list of payments is
    // its own); the caller's order stays as it is. The payment comes back once it is stored, and
    // the caller shows it as it shows one the back end took, so it is shown and counted once,
    // and a failed write leaves no payment on screen that is not kept.
    Order updated = *payment.order;
    if (!updated.payments)
        updated.payments.emplace();
    updated.payments->push_back(std::make_shared<Payment>(local));
    updated.receivedAmount = updated.receivedAmount.value_or(0) + payment.amount.value_or(0);
    co_await recordStore(updated);
    co_await m_dataSource.insertOrUpdate(updated);
    co_return local;
}

QCoro::Task<Order> OrderRepositoryImpl::cookingUpdate(CookingUpdateFormData form)
{
    co_return co_await m_api.cookingUpdate(std::move(form));
}

QCoro::Task<SendTempOrdersResponse> OrderRepositoryImpl::sendTempOrdersToApi()
{
    // One push at a time; the next one reads what this one left behind.
    const AsyncGate::Pass pass = co_await m_pushGate.enter();
    SendTempOrdersResponse total;
    // One read gives at most a page of orders: send pages until nothing sendable is left. An
    // order the back end refuses stays here with its message and is left out of the later
    // pages of this push, so it holds back none of the others.
    std::set<QString> refused;
    for (;;) {
        std::vector<DbFilter> notRefused;
        for (const QString& uuid : refused)
            notRefused.push_back(DbFilter::notEquals("uuid", json::write(uuid)));
        const OrderList stored = co_await m_dataSource.getTempOrdersFromDb(std::move(notRefused));
        // Each store's orders go under that store's id, whatever store is selected now.
        std::vector<std::pair<std::optional<qint64>, std::vector<Order>>> byStore;
        for (const auto& order : stored) {
            if (!reachesThePush(*order) || !order->uuid)
                continue;
            auto group = std::find_if(byStore.begin(), byStore.end(),
                [&](const auto& entry) { return entry.first == order->storeId; });
            if (group == byStore.end())
                group = byStore.insert(byStore.end(), {order->storeId, {}});
            // Read just now and held by nothing else: moved, not copied.
            group->second.push_back(std::move(*order));
        }
        if (byStore.empty())
            break;
        bool progress = false;
        for (auto& [storeId, orders] : byStore) {
            const bool moved = co_await pushPage(std::move(orders), storeId, total, refused);
            progress = progress || moved;
        }
        // A page the back end neither took nor refused in any part would come back unchanged.
        if (!progress)
            break;
    }
    co_return total;
}

QCoro::Task<bool> OrderRepositoryImpl::pushPage(std::vector<Order> orders,
    std::optional<qint64> storeId, SendTempOrdersResponse& total, std::set<QString>& refused)
{
    // What each sent order looked like when it was read, by uuid: only an order still exactly
    // like that is removed once accepted.
    std::map<QString, Json> sent;
    for (Order& order : orders) {
        sent.emplace(*order.uuid, order.toJson());
        // The message of an earlier refusal is this terminal's own note, not the back end's.
        order.syncError.reset();
    }
    SendTempOrdersResponse answer = co_await m_api.sendTempOrders(std::move(orders), storeId);
    bool progress = false;
    if (answer.successes) {
        for (const auto& accepted : *answer.successes) {
            // A uuid the request did not carry names no order of this push.
            if (!accepted->uuid)
                continue;
            const auto match = sent.find(*accepted->uuid);
            if (match == sent.end())
                continue;
            const Json before = match->second;
            sent.erase(match);
            const qint64 removed = co_await m_dataSource.removeUnchanged(before);
            if (removed == 0)
                co_await keepChangedDuringPush(*accepted);
            progress = true;
        }
        if (!total.successes)
            total.successes.emplace();
        total.successes->insert(
            total.successes->end(), answer.successes->begin(), answer.successes->end());
    }
    if (answer.errors) {
        for (const auto& refusal : *answer.errors) {
            if (!refusal || !refusal->uuid || !sent.contains(*refusal->uuid)
                || !refused.insert(*refusal->uuid).second)
                continue;
            sent.erase(*refusal->uuid);
            co_await keepRefused(*refusal->uuid, refusal->syncError.value_or(QString()));
            progress = true;
        }
        if (!total.errors)
            total.errors.emplace();
        total.errors->insert(total.errors->end(), answer.errors->begin(), answer.errors->end());
    }
    co_return progress;
}

QCoro::Task<void> OrderRepositoryImpl::keepRefused(QString uuid, QString message)
{
    // The order stays as the cashier left it; only the back end's word is written into it, so
    // the order list can say why it is still here. The next push sends it again.
    const std::shared_ptr<Order> stored = co_await m_dataSource.getByUUID(uuid);
    if (!stored || stored->syncError == message)
        co_return;
    Order kept = *stored;
    kept.syncError = std::move(message);
    co_await m_dataSource.insertOrUpdate(kept);
}

QCoro::Task<void> OrderRepositoryImpl::recordStore(Order& order)
{
    if (order.storeId || !m_storeId)
        co_return;
    const std::optional<qint64> selected = co_await m_storeId();
    order.storeId = selected;
}

QCoro::Task<void> OrderRepositoryImpl::keepChangedDuringPush(const Order& accepted)
{
    // The order changed on this terminal (a payment, an edit) while the push was on its way:
    // the change stays. What the back end now knows is written into it, so a later push sends
    // only what is new (a payment without a server id) and not the order a second time.
    const QString uuid = *accepted.uuid;
    const std::shared_ptr<Order> stored = co_await m_dataSource.getByUUID(uuid);
    if (!stored)
        co_return;
    Order kept = *stored;
    if (!kept.id)
        kept.id = accepted.id;
    if (kept.payments && accepted.payments) {
        for (const auto& payment : *kept.payments) {
            if (!payment || payment->id || !payment->uuid)
                continue;
            for (const auto& known : *accepted.payments) {
                if (known && known->uuid == payment->uuid && known->id)
                    payment->id = known->id;
            }
        }
    }
    co_await m_dataSource.insertOrUpdate(kept);
}

QCoro::Task<std::optional<qint64>> OrderRepositoryImpl::selectedStoreId()
{
    if (!m_storeId)
        co_return std::nullopt;
    co_return co_await m_storeId();
}

QCoro::Task<void> OrderRepositoryImpl::keepSaleInDoubt(const Order& order)
{
    if (!order.uuid)
        co_return;
    WriteInDoubt sale;
    sale.uuid = order.uuid;
    sale.kind = WriteInDoubt::Kind::sale;
    // Where the account is not known: the one that took the sale's payment, else the sale's.
    std::optional<qint64> taker = order.userId;
    for (const auto& payment : order.payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (payment && !payment->id && payment->userId)
            taker = payment->userId;
    }
    co_await fileUnderAccount(sale, taker);
    sale.storeId = order.storeId;
    if (!sale.storeId)
        sale.storeId = co_await selectedStoreId();
    sale.order = std::make_shared<Order>(order.deepCopy());
    co_await m_doubts.keep(std::move(sale));
}

QCoro::Task<WriteInDoubt> OrderRepositoryImpl::paymentInDoubt(const Payment& payment)
{
    WriteInDoubt sent;
    sent.uuid = payment.uuid;
    sent.kind = WriteInDoubt::Kind::payment;
    co_await fileUnderAccount(sent, payment.userId);
    sent.storeId = co_await selectedStoreId();
    if (payment.order) {
        sent.order = std::make_shared<Order>(payment.order->deepCopy());
        sent.receivedBefore = payment.order->receivedAmount.value_or(0.0);
    }
    sent.payment = std::make_shared<Payment>(payment);
    // The order is kept once, beside the payment.
    sent.payment->order.reset();
    sent.notFound = false;
    co_return sent;
}

QCoro::Task<void> OrderRepositoryImpl::fileUnderAccount(
    WriteInDoubt& write, std::optional<qint64> fallback)
{
    write.userId = fallback;
    if (!m_account)
        co_return;
    const std::optional<User> account = co_await m_account();
    if (!account || !account->id)
        co_return;
    write.userId = account->id;
    write.userName = account->name;
}

QCoro::Task<void> OrderRepositoryImpl::keepPaymentInDoubt(const Payment& payment)
{
    if (!payment.uuid || !payment.order)
        co_return;
    WriteInDoubt sent = co_await paymentInDoubt(payment);
    co_await m_doubts.keep(std::move(sent));
}

QCoro::Task<bool> OrderRepositoryImpl::heldInDoubt(std::optional<QString> uuid)
{
    if (!uuid)
        co_return false;
    QString key = *uuid;
    co_return co_await m_doubts.holds(std::move(key));
}

QCoro::Task<void> OrderRepositoryImpl::forgetDoubtOf(std::optional<QString> uuid)
{
    if (!uuid)
        co_return;
    QString key = *uuid;
    co_await m_doubts.forget(std::move(key));
}

QCoro::Task<WritesInDoubt> OrderRepositoryImpl::getWritesInDoubt()
{
    const std::vector<DbRecord> stored = co_await m_doubts.allStored();
    WritesInDoubt kept;
    kept.reserve(stored.size());
    for (const DbRecord& record : stored) {
        std::shared_ptr<WriteInDoubt> write = readWriteInDoubt(record.value);
        // Set aside earlier, and not yet told.
        if (write && write->setAsideAt) {
            write->kind.reset();
            kept.push_back(std::move(write));
            continue;
        }
        if (write && soundWriteInDoubt(*write, record.value)) {
            kept.push_back(std::move(write));
            continue;
        }
        std::shared_ptr<WriteInDoubt> damaged = co_await setAsideDamaged(record);
        kept.push_back(std::move(damaged));
    }
    co_return kept;
}

QCoro::Task<std::shared_ptr<WriteInDoubt>> OrderRepositoryImpl::setAsideDamaged(DbRecord record)
{
    // Copied as it is stored, then kept as a note of where the copy is: nothing restores it,
    // and whoever tells the cashier forgets it (the copy stays). Where no copy could be
    // written, it stays as it is, unread.
    const QString identity = damagedIdentity(record);
    qWarning().noquote() << "damaged record in doubt:" << identity;
    auto damaged = std::make_shared<WriteInDoubt>();
    damaged->uuid = identity;
    damaged->setAsideAt = copyDamagedWrite(identity, record.value);
    if (damaged->setAsideAt) {
        Json note = setAsideNote(identity, *damaged->setAsideAt);
        co_await m_doubts.replace(record.key, std::move(note));
    }
    co_return damaged;
}

QCoro::Task<bool> OrderRepositoryImpl::keepPaymentNotFound(Payment payment)
{
    if (!payment.uuid)
        co_return false;
    // The record written when the payment went out, as it was (what the order had received
    // then, the store it was taken in); made anew only where it is gone.
    WriteInDoubt kept;
    QString uuid = *payment.uuid;
    const std::shared_ptr<WriteInDoubt> earlier = co_await m_doubts.find(std::move(uuid));
    const bool found = earlier && earlier->isPayment();
    if (found)
        kept = *earlier;
    if (!found) {
        if (!payment.order)
            co_return false;
        kept = co_await paymentInDoubt(payment);
    }
    kept.notFound = true;
    co_await m_doubts.keep(std::move(kept));
    co_return true;
}

QCoro::Task<bool> OrderRepositoryImpl::forgetWriteInDoubt(QString uuid)
{
    co_await m_doubts.forget(std::move(uuid));
    co_return true;
}
