#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/failure.h"
#include "core/store/store_action.h"
#include "domain/entities/category.h"
#include "domain/entities/customer.h"
#include "domain/entities/order.h"
#include "domain/entities/product.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "domain/params/list_params.h"
#include "domain/usecases/category_use_cases.h"
#include "domain/usecases/customer_use_cases.h"
#include "domain/usecases/order_use_cases.h"
#include "domain/usecases/product_use_cases.h"
#include "domain/usecases/table_use_cases.h"

class CurrentContext;

using OrderItemList = std::vector<std::shared_ptr<OrderItem>>;
using CustomerList = std::vector<std::shared_ptr<Customer>>;
using TableList = std::vector<std::shared_ptr<TableModel>>;

// What the order store runs, by name.
struct OrderUseCases {
    GetOrdersUseCase& getOrders;
    GetProductsUseCase& getProducts;
    GetProductsLocalUseCase& getProductsLocal;
    InsertOrderUseCase& insertOrder;
    DeleteOrderUseCase& deleteOrder;
    GetTempOrdersUseCase& getTempOrders;
    SendTempOrdersUseCase& sendTempOrders;
    GetCustomersUseCase& getCustomers;
    GetCustomersLocalUseCase& getCustomersLocal;
    GetCategoriesUseCase& getCategories;
    GetCategoriesLocalUseCase& getCategoriesLocal;
    AddPaymentUseCase& addPayment;
    GetTablesLocalUseCase& getTablesLocal;
    GetTablesUseCase& getTables;
    GetWritesInDoubtUseCase& getWritesInDoubt;
    KeepWriteInDoubtUseCase& keepWriteInDoubt;
    ForgetWriteInDoubtUseCase& forgetWriteInDoubt;
};

// The sale being made on the sale screen (the order, its lines, the payment being taken and the
// customer) and the lists the sale screen, the order list and the order detail show.
//
// Records are shared, not copied: the cart is the order's own item list and a line changed here
// is the object the screens hold. A reopened order is the one exception: the cart holds a copy
// until it is stored.
// Lines change in place, so views follow cartChanged rather than the record pointers.
//
// Failures go into the error store, which the sale screens watch (one banner per failure).
// Where local data stands in for the back end (products, customers, an offline payment), a
// connection failure is not reported.
//
// Who sells and where (the signed-in user, the current store) it reads from the context.
//
// What may already be taken survives a restart: a sale or a payment sent without a known outcome
// is kept on disk by the repository. When a store is entered (or the program starts in one), the
// payments kept for it are checked again as while running, and a sale kept for the account and
// store comes back to an empty cart with its uuid.
class OrderStore : public QObject {
    Q_OBJECT
public:
    OrderStore(OrderUseCases useCases, CurrentContext& context,
        std::unique_ptr<ErrorStore> errorStore, QObject* parent = nullptr);
    ~OrderStore() override;

    // ---- the sale in progress

    // Never null. Without a uuid until createNewForm (the sale screen starts one then).
    const std::shared_ptr<Order>& newOrder() const { return m_newOrder; }
    // The cart: newOrder's own item list (empty while the order has none).
    const OrderItemList& items() const;
    // Never null: the payment taken with the sale, as insert last put it into the order (its
    // uuid stays the same until a new sale starts, so a sale paid again sends the same payment).
    const std::shared_ptr<Payment>& payment() const { return m_payment; }
    const std::shared_ptr<Customer>& customer() const { return m_customer; }
    // Sets only the observed customer, not the order's fields (the sale screen clears both).
    void assignCustomer(std::shared_ptr<Customer> customer);

    // The order opened from the order list.
    const std::shared_ptr<Order>& order() const { return m_order; }
    void setOrder(std::shared_ptr<Order> order);
    const std::shared_ptr<Order>& insertOrderResponse() const { return m_insertOrderResponse; }
    const std::shared_ptr<Payment>& addPaymentResponse() const { return m_addPaymentResponse; }
    // True while an insert waits for its answer; a further insert is ignored meanwhile, and so
    // is every change to the cart (lines, discount, clearing, taking back a saved order): the
    // sale sent is the one the cashier saw, and nothing added now is lost when the next starts.
    bool inserting() const { return m_inserting.loading(); }
    bool cartLocked() const;

    // A new order of the user in the store (its tax, and offline use in "mart" stores), a new
    // payment, an empty cart and no customer.
    void createNewForm(std::shared_ptr<User> user, std::shared_ptr<StoreModel> store);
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
    void setCustomer(std::shared_ptr<Customer> customer);

    // Stores newOrder (the caller sets its status first) with `payment`, the payment taken with
    // it: put into the order under the sale's payment uuid when its amount is above 0. Without
    // one (a save or a bill), a payment an earlier failed insert left in the order is taken out.
    // On success the store has already started a new order (of the user and store the context
    // gave when the insert began) when this yields the stored one (also insertOrderResponse);
    // on failure the sale stays as it was and the outcome says why. An insert asked for while
    // one runs sends nothing and is `abandoned`.
    QCoro::Task<ActionOutcome<Order>> insert(std::optional<Payment> payment = std::nullopt);
    // Starts taking the payment (its order field holds the order paid) and returns at once.
    // The payment is given a uuid of its own when it has none. When its answer never comes
    // (the connection broke after sending, the answer timed out) the order is looked up on the
    // back end, at once and again after each of the check delays, until its copy there shows
    // the payment; the listed row, the shown order and an order taken back into the cart then
    // take that copy's payments. Ignored while the order is checkingPayment.
    void addPayment(std::shared_ptr<Payment> payment);
    // Whether a payment on the order (matched by id, or by uuid for an order only this
    // terminal has) is on its way (also with the order taken back into the cart and paid
    // there), or its answer never came and the back end's copy of the order does not show it
    // yet: no other payment is taken on the order meanwhile, by any way to pay it. When the last
    // look still does not show it, the order takes payments again, and the next one is sent as that
    // payment again, with its uuid.
    bool checkingPayment(const Order& order) const;
    // Whether the order's last payment was looked for on the back end to the end and not found.
    bool paymentNotFound(const Order& order) const;
    // For an order whose payment was not found: looks the order up once more, so the next
    // payment starts from the back end's copy (and ends the check when it shows the payment).
    QCoro::Task<void> recheckPayment(std::shared_ptr<Order> order);
    // How long after a lost payment answer each further look at the order waits (a slow back
    // end applies a payment after its answer timed out); the first look is at once.
    void setPaymentCheckDelays(std::vector<std::chrono::milliseconds> delays);
    QCoro::Task<bool> deleteOrder(std::shared_ptr<Order> order);
    // Starts a new order at once; an order the back end holds and that is not completed is
    // also deleted there. A sale kept in doubt is settled: the cashier dropped it.
    void clearCart(std::shared_ptr<User> user, std::shared_ptr<StoreModel> store);
    // Whether the loaded order list holds an order with the same id.
    bool isPendingOrder(const Order& order) const;
    // Makes a copy of the order (its lines and payments copied too) the sale in progress.
    void extractSavedOrder(std::shared_ptr<Order> order);
    // Whether the sale in progress was taken back from a listed or saved order.
    bool reopened() const { return m_reopened; }
    // Empties the sale and the loaded products and customers (logout, store switch).
    void reset();
    // Before a store is entered: as reset, except that a sale whose save, bill or payment was
    // cut off by the end of the session stays in the cart when the account that made it enters
    // the store it was made in.
    void resetForEntry(std::optional<qint64> userId, std::optional<qint64> storeId);

    // ---- loading, order lists and offline orders

    const std::optional<ProductsResponse>& productsResponse() const { return m_productsResponse; }
    const std::optional<CustomersResponse>& customersResponse() const
    {
        return m_customersResponse;
    }
    const std::optional<CustomerList>& filteredCustomers() const { return m_filteredCustomers; }
    const std::optional<CategoriesResponse>& categoriesResponse() const
    {
        return m_categoriesResponse;
    }
    const TableList& tables() const { return m_tables; }
    const std::optional<OrdersResponse>& ordersResponse() const { return m_ordersResponse; }
    const std::optional<OrdersResponse>& savedOrdersResponse() const
    {
        return m_savedOrdersResponse;
    }
    const std::optional<SendTempOrdersResponse>& sendTempOrdersResponse() const
    {
        return m_sendTempOrdersResponse;
    }
    // The order list's query; its screens write search and dates into it in place.
    GetOrdersParams& getOrdersParams() { return m_getOrdersParams; }
    void setGetOrdersParams(GetOrdersParams params) { m_getOrdersParams = std::move(params); }
    const GetOrdersParams& getSavedOrdersParams() const { return m_getSavedOrdersParams; }

    bool fetchingProducts() const { return m_fetchingProducts.loading(); }
    bool fetchingCustomers() const { return m_fetchingCustomers.loading(); }
    bool sendingTempOrders() const { return m_sendingTempOrders.loading(); }
    // True while the back end's products are being fetched; screens start no load meanwhile.
    bool loading() const { return m_fetchingProducts.loading(); }
    // Whether the products being fetched are the whole catalogue (no search, no category), the
    // list a sale screen opens on.
    bool loadingAllProducts() const { return loading() && m_fetchingAllProducts; }

    // Each shows the local copy first and completes; the back end's answer replaces it later.
    QCoro::Task<void> getProducts(std::optional<QString> search = std::nullopt,
        std::optional<qint64> page = std::nullopt, std::optional<qint64> categoryId = std::nullopt);
    QCoro::Task<void> getCustomers(std::optional<QString> search = std::nullopt);
    QCoro::Task<void> getCategories();
    void searchCustomers();
    // The back end's tables for sale, the local ones when it fails.
    QCoro::Task<TableList> getTables();
    // A page of the order list; page 1 starts with the unsent orders of the same status.
    QCoro::Task<void> getOrders(qint64 page = 1, OrderStatus status = OrderStatus::completed);
    // A page of the order list is on its way.
    bool loadingOrders() const { return m_listing.loading(); }
    // The first page of orders saved, cooking or billed, the unsent ones first.
    QCoro::Task<void> getSavedOrders();
    // Starts the upload of the unsent orders and returns at once; the order list reloads
    // when it succeeds.
    void sendTempOrders();

    ErrorStore& errorStore() { return *m_errorStore; }
    QString toString() const;

signals:
    // The lines, the totals or the order of the sale in progress changed.
    void cartChanged();
    void newOrderChanged();
    void paymentChanged();
    void customerChanged();
    void orderChanged();
    void insertOrderResponseChanged();
    void addPaymentResponseChanged();
    void insertingChanged();
    // ordersResponse was replaced (loaded or emptied) or its rows changed (a payment).
    void ordersChanged();
    void savedOrdersChanged();
    void productsResponseChanged();
    void customersResponseChanged();
    void filteredCustomersChanged();
    void categoriesResponseChanged();
    void tablesChanged();
    void sendTempOrdersResponseChanged();
    void fetchingProductsChanged();
    void fetchingCustomersChanged();
    void sendingTempOrdersChanged();
    void loadingChanged();
    void checkingPaymentChanged();
    void loadingOrdersChanged();

private:
    // A payment sent and not yet known to be taken, under its order's check key.
    struct PaymentCheck {
        std::shared_ptr<Payment> payment;
        // What the order said was received before it; the back end's copy holds more once the
        // payment is taken.
        double receivedBefore = 0;
        // False once the looks are over without finding it: it was not taken.
        bool open = true;
    };

    void setNewOrder(std::shared_ptr<Order> order);
    void setPayment(std::shared_ptr<Payment> payment);
    void setCustomerValue(std::shared_ptr<Customer> customer);
    void setOrdersResponse(std::optional<OrdersResponse> response);
    void setSavedOrdersResponse(std::optional<OrdersResponse> response);
    void setProductsResponse(std::optional<ProductsResponse> response);
    void setCustomersResponse(std::optional<CustomersResponse> response);
    void setTables(TableList tables);
    void replaceListed(const std::shared_ptr<Order>& stored);
    // Puts the payment being taken into the order, or takes it out when nothing was paid.
    void attachPayment(Order& order, std::optional<Payment> payment);
    void applyPayment(
        const std::shared_ptr<Payment>& stored, const std::optional<QString>& orderUuid);
    // An order taken back into the cart takes the payments of the back end's copy of it, so its
    // payment prefills what is still owed there.
    void takeIntoReopened(const Order& fresh);
    void takeIntoReopened(const std::shared_ptr<Payment>& stored);
    // The writes kept in doubt for the current store and user, once per entry.
    void restoreWritesInDoubt();
    QCoro::Task<void> readWritesInDoubt(qint64 storeId, qint64 userId);
    void restoreSale(const WriteInDoubt& sale);
    void restorePaymentCheck(const WriteInDoubt& sent);
    // The payment check under the key as a write in doubt, for the disk.
    WriteInDoubt paymentInDoubt(const PaymentCheck& check) const;

    // The sale screen's lists: the local copy first (through m_reading), then the back end's
    // answer through `fetching`.
    template <class T, class Fetch, class Show>
    QCoro::Task<void> showLocalThenFetch(
        QCoro::Task<T> local, StoreAction& fetching, Fetch fetch, Show show);
    // After a failed insert: a sale the end of the session cut off is kept (see resetForEntry).
    void keepCutOffSale(std::exception_ptr failure, const std::shared_ptr<User>& user,
        const std::shared_ptr<StoreModel>& store);
    QCoro::Task<void> deleteAndReload(std::shared_ptr<Order> order);
    QCoro::Task<void> loadOrders(qint64 page, OrderStatus status);
    QCoro::Task<void> takePayment(QCoro::Task<Payment> work, std::optional<QString> orderUuid,
        QString checkKey, std::shared_ptr<Payment> sent);
    // The lost payment `sent` under `checkKey`: looks the order up until its copy shows it.
    QCoro::Task<void> checkLostPayment(QString checkKey, std::shared_ptr<Payment> sent);
    // The back end's copy of the order, or null when the look-up failed or did not find it.
    QCoro::Task<std::shared_ptr<Order>> lookUpOrder(Order order);
    // The listed row and the shown order of the same id become `fresh`.
    void showLookedUp(const std::shared_ptr<Order>& fresh);
    void endPaymentCheck(const QString& checkKey, const std::shared_ptr<Payment>& payment);
    // The key of the order's payment checks: its id, or its uuid while it has none.
    static QString paymentCheckKey(const Order& order);
    // The uuid of the payment under the key whose looks did not find it: the next payment on
    // the order is that payment sent again (whatever its amount, the cashier was handed one),
    // which a back end that matches uuids takes at most once.
    std::optional<QString> repeatedUuid(const QString& checkKey) const;
    QCoro::Task<void> uploadTempOrders();
    QCoro::Task<OrderList> tempSavedOrders();

    OrderUseCases m_useCases;
    CurrentContext& m_context;
    std::unique_ptr<ErrorStore> m_errorStore;
    // The sale's save; a second insert while it runs is ignored.
    StoreAction m_inserting {m_errorStore.get()};
    StoreAction m_paying {m_errorStore.get()};
    StoreAction m_listing {nullptr};
    StoreAction m_deleting {m_errorStore.get()};
    // Searches run in parallel: the answer of the newest one is shown, an older one answered
    // after it is dropped.
    StoreAction m_fetchingProducts {m_errorStore.get(), StoreAction::Runs::newestWins};
    bool m_fetchingAllProducts = false;
    StoreAction m_fetchingCustomers {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_sendingTempOrders {m_errorStore.get()};
    // Local reads, the categories and tables, and the order lists.
    StoreAction m_reading {m_errorStore.get()};
    // The saved orders from the back end: quiet when it cannot be reached.
    StoreAction m_readingSaved {m_errorStore.get()};
    // Back-end reads where the local copy stays on any failure, without a word.
    StoreAction m_refreshing {m_errorStore.get()};

    std::shared_ptr<Order> m_newOrder;
    // Who made the sale in the cart, and where, when the session ended as it was being sent.
    struct CutOffSale {
        std::optional<qint64> userId;
        std::optional<qint64> storeId;
    };
    std::optional<CutOffSale> m_cutOffSale;
    bool m_reopened = false;
    std::shared_ptr<Payment> m_payment;
    std::shared_ptr<Customer> m_customer;
    std::shared_ptr<Order> m_order;
    std::shared_ptr<Order> m_insertOrderResponse;
    std::shared_ptr<Payment> m_addPaymentResponse;

    std::optional<OrdersResponse> m_ordersResponse;
    std::optional<OrdersResponse> m_savedOrdersResponse;
    // The store and user whose writes in doubt were read since the last entry.
    std::optional<std::pair<qint64, qint64>> m_restoredFor;
    std::map<QString, PaymentCheck> m_paymentChecks;
    std::vector<std::chrono::milliseconds> m_paymentCheckDelays {
        std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(30)};
    GetOrdersParams m_getOrdersParams;
    GetOrdersParams m_getSavedOrdersParams;
    std::optional<ProductsResponse> m_productsResponse;
    std::optional<CustomersResponse> m_customersResponse;
    std::optional<CustomerList> m_filteredCustomers;
    std::optional<CategoriesResponse> m_categoriesResponse;
    TableList m_tables;
    std::optional<SendTempOrdersResponse> m_sendTempOrdersResponse;
};
