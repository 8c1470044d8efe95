#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/failure.h"
#include "core/store/store_action.h"
#include "domain/entities/customer.h"
#include "domain/entities/order.h"
#include "domain/entities/product.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "domain/params/list_params.h"
#include "domain/usecases/order_use_cases.h"
#include "presentation/order/store/entry_read.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/order/store/write_verdict.h"

class Clock;
class CurrentContext;
class CustomerStore;
class ProductStore;

using OrderItemList = std::vector<std::shared_ptr<OrderItem>>;

// What the sale's store runs, by name.
struct SaleUseCases {
    GetOrdersUseCase& getOrders;
    InsertOrderUseCase& insertOrder;
    DeleteOrderUseCase& deleteOrder;
    GetTempOrdersUseCase& getTempOrders;
    GetWritesInDoubtUseCase& getWritesInDoubt;
    ForgetWriteInDoubtUseCase& forgetWriteInDoubt;
};

// The stores the sale works beside: the orders already made (a stored sale shows in their list,
// a listed order may be taken back into the cart, a payment is taken once on an order), and the
// features whose lists the sale screen shows (emptied with the sale when a session ends).
struct SaleNeighbours {
    OrdersStore& orders;
    ProductStore& products;
    CustomerStore& customers;
};

// The sale being made on the sale screen: the order, its lines, the payment taken with it and
// the customer, its save, bill and pay, and the saved orders it may take back. The sale screen
// reads its products, customers, categories and tables from their own features' stores.
//
// Records are shared, not copied: the cart is the order's own item list and a line changed here
// is the object the screens hold. A reopened order is the one exception: the cart holds a copy
// until it is stored.
// Lines change in place, so views follow cartChanged rather than the record pointers.
//
// Failures go into the error store, which the sale screen watches (one banner per failure).
//
// Who sells and where (the signed-in user, the current store) it reads from the context.
//
// What may already be taken survives a restart: a sale sent without a known outcome is kept on
// disk by the repository. When a store is entered (or the program starts in one), a sale kept
// for the account and store comes back to an empty cart with its uuid.
//
// The store alone changes the sale: every change passes one gate (refused while the sale is
// sent, checked or in doubt), and the order it shows is read-only.
//
// A sale in doubt is settled only by the back end's word on its own uuids (writeVerdict): not
// stored only once no attempt of it can still arrive (the settle time, read on the clock), and
// then an open sale again under new uuids.
class SaleStore : public QObject {
    Q_OBJECT
public:
    SaleStore(SaleUseCases useCases, SaleNeighbours neighbours, CurrentContext& context,
        const Clock& clock, std::unique_ptr<ErrorStore> errorStore, QObject* parent = nullptr);
    ~SaleStore() override;

    // Never null. Without a uuid until createNewForm (the sale screen starts one then).
    std::shared_ptr<const Order> newOrder() const { return m_newOrder; }
    // The cart: newOrder's own item list (empty while the order has none).
    const OrderItemList& items() const;
    // The uuid of the payment taken with the sale: the same until a new sale starts, so a sale
    // paid again sends the same payment.
    const QString& paymentUuid() const { return m_paymentUuid; }
    // The payment taken with the sale, as insert last put it into the order; null while the
    // order holds none (not paid yet, or saved or billed since).
    std::shared_ptr<Payment> salePayment() const;
    const std::shared_ptr<Customer>& customer() const { return m_customer; }
    // Sets only the observed customer, not the order's fields (the sale screen clears both).
    void assignCustomer(std::shared_ptr<Customer> customer);

    const std::shared_ptr<Order>& insertOrderResponse() const { return m_insertOrderResponse; }
    // True while an insert waits for its answer; a further insert is ignored meanwhile, and so
    // is every change to the cart (lines, discount, clearing, taking back a saved order): the
    // sale sent is the one the cashier saw, and nothing added now is lost when the next starts.
    bool inserting() const { return m_inserting.loading(); }
    // True while the sale in the cart was sent and its outcome is not known (its answer was
    // lost or could not be read, also before a restart): the back end may hold it as it was
    // sent, so it is frozen until it is sent again (resend) or checked (check).
    bool inDoubt() const { return m_inDoubt != nullptr; }
    // True while the sale in doubt is being looked for on the back end.
    bool checking() const { return m_checking.loading(); }
    // Whether the sale refuses every change: it is being sent, checked, or it is in doubt.
    // Every change below passes the one gate that asks this, and does nothing when it holds.
    bool cartLocked() const;
    // How long after the last attempt of a sale in doubt ended it may still reach the back end
    // (writeSettleTime unless set): a check before then never finds it "not stored".
    void setSettleTime(std::chrono::milliseconds settleTime) { m_settleTime = settleTime; }

    // A new order of the context's user in its store (the store's tax, and offline use in "mart"
    // stores), a new payment, an empty cart and no customer.
    void createNewForm();
    // Raises every line with the same product, variant and note by the quantity, or appends
    // a new line when there is none.
    void addToCart(const std::shared_ptr<Product>& product, std::shared_ptr<Variant> variant = {},
        double quantity = 1, std::optional<QString> note = std::nullopt);
    // Sets quantity and note on every line with the line's identity; newOrder becomes a fresh
    // copy holding the same lines.
    void changeQty(const std::shared_ptr<OrderItem>& line, const QString& note, double quantity);
    // Removes every line with the line's identity.
    void removeFromCart(const std::shared_ptr<OrderItem>& line);
    double totalQuantity() const;

    void calculate(const QString& discountType, const QString& discountValue);
    void setDiscountType(const QString& discountType);
    // A whole percentage for "percentage" orders, an amount otherwise; absent when the text
    // holds no such number.
    void setDiscount(const QString& value);
    void setNote(std::optional<QString> note);
    void setShowNoteInReceipt(bool show);
    void setTitle(std::optional<QString> title);
    // The restaurant's table and its guests.
    void setTable(std::optional<qint64> tableId, std::optional<qint64> persons);
    // The status the next insert stores the order with (the checkout sets it).
    void setStatus(OrderStatus status);
    void setCustomer(std::shared_ptr<Customer> customer);
    // Takes the customer out of the order and the sale.
    void removeCustomer();

    // Stores newOrder (the caller sets its status first) with `payment`, the payment taken with
    // it: put into the order under the sale's payment uuid when its amount is above 0. Without
    // one (a save or a bill), a payment an earlier failed insert left in the order is taken out.
    // On success the store has already started a new order (of the user and store the context
    // gave when the insert began) when this yields the stored one (also insertOrderResponse),
    // and the order list shows it (OrdersStore::showStored); on failure the sale stays as it was
    // and the outcome says why: in doubt where the failure leaves it so (leavesWriteInDoubt).
    // An insert asked for while one runs sends nothing and is `abandoned`.
    QCoro::Task<ActionOutcome<Order>> insert(std::optional<Payment> payment = std::nullopt);
    // Sends the sale in doubt again exactly as it was first sent: the same uuids, lines and
    // amounts, the payment as it was taken (never one typed since). Stored (or kept here as an
    // unsent record where the store sells offline and the back end cannot be reached): as a
    // successful insert. Refused by the back end: not stored, an open sale again under new
    // uuids. Any other failure leaves it in doubt. `abandoned` when no sale is in doubt.
    QCoro::Task<ActionOutcome<Order>> resend();
    // Reads the back end's orders for the sale in doubt and judges it (writeVerdict). Stored:
    // the sale is closed as a successful insert closes it (the verdict holds the copy). Not
    // stored: an open sale again under new uuids (a new order uuid for a new sale, a new
    // payment uuid always), without the payment that was never confirmed, its payments those of
    // the back end's copy where the order was stored before. In doubt: it stays as it was sent.
    // A failure to reach the back end leaves it in doubt too.
    QCoro::Task<ActionOutcome<WriteVerdict>> check();
    // The one path before any payment of `order` (the sale in the cart, an order taken back, an
    // order paid later): refused while a payment on it is on its way or looked for, and for an
    // order the back end holds, OrdersStore::readyToPay settles a payment on it in doubt first.
    QCoro::Task<PayReadiness> readyToPay(std::shared_ptr<const Order> order);
    // The last sale closed as stored: as it was sent, the back end's copy, and whether that
    // copy holds other amounts or another status than were sent (heldAsSent).
    struct ClosedSale {
        std::shared_ptr<const Order> sent;
        std::shared_ptr<Order> stored;
        bool differs = false;
    };
    const ClosedSale& lastClosed() const { return m_lastClosed; }
    // Whether a payment on the order is on its way, by any way to pay it: with the order taken
    // back into the cart and paid there, or as a later payment (OrdersStore::checkingPayment).
    // No other payment is taken on the order meanwhile.
    bool checkingPayment(const Order& order) const;
    // Starts a new order at once; an order the back end holds and that is not completed is
    // also deleted there. Refused while the sale is locked (sent, or in doubt).
    void clearCart();
    // Whether the saved orders or the loaded order list hold an order with the same id.
    bool isPendingOrder(const Order& order) const;
    // Makes a copy of the order (its lines and payments copied too) the sale in progress.
    void extractSavedOrder(std::shared_ptr<Order> order);
    // Whether the sale in progress was taken back from a listed or saved order.
    bool reopened() const { return m_reopened; }
    // Empties the sale, the sale screen's products and customers, and the later payments'
    // checks (logout, store switch).
    void reset();
    // Before a store is entered: as reset, except that a sale whose save, bill or payment was
    // cut off by the end of the session stays in the cart when the account that made it enters
    // the store it was made in.
    void resetForEntry(std::optional<qint64> userId, std::optional<qint64> storeId);

    // ---- the saved orders the sale may take back

    const std::optional<OrdersResponse>& savedOrdersResponse() const
    {
        return m_savedOrdersResponse;
    }
    const GetOrdersParams& getSavedOrdersParams() const { return m_getSavedOrdersParams; }
    // The first page of orders saved, cooking or billed, the unsent ones first.
    QCoro::Task<void> getSavedOrders();

    // What the sale screen tells once: a record kept in doubt was read back damaged and copied
    // aside (where, in the text, in the language shown then). Empty once taken.
    QString takeSetAsideNotice();
    // How many sales and payments of unknown outcome this terminal keeps for the account, in
    // every store: what waits for it when it signs out.
    QCoro::Task<qint64> keptInDoubtFor(qint64 userId);

    ErrorStore& errorStore() { return *m_errorStore; }
    QString toString() const;

signals:
    // The lines, the totals or the order of the sale in progress changed.
    void cartChanged();
    void newOrderChanged();
    void customerChanged();
    void insertingChanged();
    void inDoubtChanged();
    void savedOrdersChanged();
    void setAsideNoticeChanged();

private:
    // A uuid of this terminal's, and the time now as the back end writes it.
    static QString freshUuid();
    static QString timeNow();
    // createNewForm for the given user and store: an insert's answer starts the next sale where
    // the insert began, whatever the context says by then.
    void startNewSale(const std::shared_ptr<User>& user, const std::shared_ptr<StoreModel>& store);
    void setNewOrder(std::shared_ptr<Order> order);
    // The one gate of every change to the sale: refused (false) while the cart is locked;
    // otherwise `edit` changes the order, and the views are told the cart changed.
    bool change(const std::function<void()>& edit);
    void setInDoubt(std::shared_ptr<const Order> sent);
    void setCustomerValue(std::shared_ptr<Customer> customer);
    void setSavedOrdersResponse(std::optional<OrdersResponse> response);
    // Empties the sale screen's products and customers.
    void forgetLists();
    // Puts the payment being taken into the order, or takes it out when nothing was paid.
    void attachPayment(Order& order, std::optional<Payment> payment);
    // Whether the payment is the sale's own (its uuid).
    bool isSalePayment(const std::shared_ptr<Payment>& kept) const;
    // An order taken back into the cart takes the payments of the back end's copy of it, so its
    // payment prefills what is still owed there.
    void takeIntoReopened(const std::shared_ptr<Order>& fresh);
    void takeIntoReopened(const std::shared_ptr<Payment>& stored);
    // The sale kept in doubt for the current store and user, once per entry.
    void restoreSaleInDoubt();
    QCoro::Task<void> readSaleInDoubt(EntryRead::Entry entry);
    void restoreSale(const WriteInDoubt& sale);
    void setAsideDamaged(const WriteInDoubt& write);
    // After a sale was stored: shown in the order list, and the next sale started where the
    // sale was made. `sent` is the sale as it went out.
    void closeStored(const Order& stored, const std::shared_ptr<const Order>& sent,
        const std::shared_ptr<User>& user, const std::shared_ptr<StoreModel>& store);
    // Takes the sale's own payment out of the order: it was never confirmed.
    void dropUnconfirmedPayment(Order& order);
    // The sale in doubt is not stored: open again under new uuids; an order the back end held
    // before takes the payments of its copy there.
    void reopenNotStored(const std::shared_ptr<Order>& copy);
    // Applies the verdict of a check of the sale sent as `sent`.
    void settleChecked(const WriteVerdict& verdict, const std::shared_ptr<const Order>& sent,
        const std::shared_ptr<User>& user, const std::shared_ptr<StoreModel>& store);
    // Reads the back end's orders for the sale sent as `sent` and judges it: an order the back
    // end held before is searched by its number, a new sale among its user's orders around its
    // day. `afterSettle`: the reading begins after the settle time.
    QCoro::Task<WriteVerdict> judgeSale(Order sent, bool afterSettle);
    // Whether no attempt of the sale in doubt can still reach the back end.
    bool settled() const;
    // The sale is in doubt from now: `sent` as it went out, its last attempt ended now.
    void keepInDoubt(std::shared_ptr<const Order> sent);
    // Forgets the record kept on disk of the sale sent as `sent`: its outcome is known.
    void forgetKept(const std::shared_ptr<const Order>& sent);
    // After an insert the end of the session cut off: a sale stored here as unsent starts a new
    // one, any other is kept for the account that made it (see resetForEntry).
    void keepCutOffSale(
        bool keptHere, const std::shared_ptr<User>& user, const std::shared_ptr<StoreModel>& store);
    QCoro::Task<bool> deleteOrder(std::shared_ptr<Order> order);
    QCoro::Task<void> deleteAndReload(std::shared_ptr<Order> order);
    QCoro::Task<OrderList> tempSavedOrders();

    SaleUseCases m_useCases;
    SaleNeighbours m_neighbours;
    CurrentContext& m_context;
    const Clock& m_clock;
    std::unique_ptr<ErrorStore> m_errorStore;
    // The sale's save; a second insert while it runs is ignored.
    StoreAction m_inserting {m_errorStore.get()};
    StoreAction m_deleting {m_errorStore.get()};
    // Local reads.
    StoreAction m_reading {m_errorStore.get()};
    // The saved orders from the back end: quiet when it cannot be reached.
    StoreAction m_readingSaved {m_errorStore.get()};
    // Settling a sale kept in doubt, without a word.
    StoreAction m_settling {m_errorStore.get()};
    // Looking for the sale in doubt on the back end.
    StoreAction m_checking {m_errorStore.get()};

    std::shared_ptr<Order> m_newOrder;
    // Who made the sale in the cart, and where, when the session ended as it was being sent.
    struct CutOffSale {
        std::optional<qint64> userId;
        std::optional<qint64> storeId;
    };
    std::optional<CutOffSale> m_cutOffSale;
    bool m_reopened = false;
    // The sale in doubt exactly as it was sent; null while the sale in the cart is not.
    std::shared_ptr<const Order> m_inDoubt;
    // When its last attempt ended (or the program started again), on the clock.
    qint64 m_lastAttemptEnded = 0;
    std::chrono::milliseconds m_settleTime = writeSettleTime;
    ClosedSale m_lastClosed;
    QString m_paymentUuid;
    std::shared_ptr<Customer> m_customer;
    std::shared_ptr<Order> m_insertOrderResponse;
    std::optional<OrdersResponse> m_savedOrdersResponse;
    GetOrdersParams m_getSavedOrdersParams;
    // Where the damaged records in doubt were copied, not told yet.
    QStringList m_setAsideCopies;
    // The sale in doubt read once per entry.
    EntryRead m_inDoubtRead;
};
