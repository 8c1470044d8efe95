// Which operations answer from local data when the back end cannot be reached, and that every
// other failure reaches the caller as it came.

#include <functional>

#include <gtest/gtest.h>

#include "core/http/api_exception.h"
#include "core/store/failure.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/table_model.h"
#include "repository_fixture.h"

namespace {

using namespace std::chrono_literals;
using Fixture = test::RepositoryFixture;
using Operation = std::function<QCoro::Task<void>(Fixture&)>;

// Awaits the task and drops its value, so every operation, whatever it returns, fits the one
// Operation type. An exception from the task passes through the co_await to whoever awaits the
// wrapper.
template <class T> QCoro::Task<void> ignoreValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// An order with a uuid and allowOfflineUsage set. Its payments are given a default value with
// emplace() instead of being left empty.
Order martOrder()
{
    Order order;
    order.uuid = QStringLiteral("order-uuid");
    order.allowOfflineUsage = true;
    order.payments.emplace();
    return order;
}

// A payment of amount 1 that names order 1 twice, through the shared order object and through
// orderId. The payment is therefore tied to an order that already has a server id, not only a
// local uuid.
Payment paymentOnServerOrder()
{
    Payment payment;
    payment.amount = 1;
    payment.order = std::make_shared<Order>(martOrder());
    payment.order->id = 1;
    payment.orderId = 1;
    return payment;
}

// Gives the record both an id (1) and a uuid, so update and remove have both identifiers to work
// with.
template <class Record> Record withUuid()
{
    Record record;
    record.id = 1;
    record.uuid = QStringLiteral("record-uuid");
    return record;
}

// answersOffline is true only for operations that must succeed when the back end's port is closed.
// Under every other failure all operations must throw.
struct OperationCase {
    const char* name;
    Operation run;
    bool answersOffline;
};

// The lambda holds its own copy of call, so the Operation stays valid after op returns.
template <class T> Operation op(std::function<QCoro::Task<T>(Fixture&)> call)
{
    return [call](Fixture& f) { return ignoreValue(call(f)); };
}

// 25 operations in all. The first eight, the writes of orders, payments, products and customers,
// are expected to answer offline. The remaining 17 reads and writes must let the connection error
// through.
std::vector<OperationCase> operations()
{
    return {
        {"order_insert",
            op<Order>([](Fixture& f) { return f.orderRepository->insert(martOrder()); }), true},
        {"order_add_payment", op<Payment>([](Fixture& f) {
             return f.orderRepository->addPayment(paymentOnServerOrder());
         }),
            true},
        {"product_insert", op<Product>([](Fixture& f) {
             return f.productRepository->insert(withUuid<Product>());
         }),
            true},
        {"product_update", op<Product>([](Fixture& f) {
             return f.productRepository->update(withUuid<Product>());
         }),
            true},
        {"product_delete",
            op<bool>([](Fixture& f) { return f.productRepository->remove(withUuid<Product>()); }),
            true},
        {"customer_insert", op<Customer>([](Fixture& f) {
             return f.customerRepository->insert(withUuid<Customer>());
         }),
            true},
        {"customer_update", op<Customer>([](Fixture& f) {
             return f.customerRepository->update(withUuid<Customer>());
         }),
            true},
        {"customer_delete",
            op<bool>([](Fixture& f) { return f.customerRepository->remove(withUuid<Customer>()); }),
            true},
        // Falls back only to a kept copy, which this fixture has none of (StoreListTest).
        {"stores",
            op<StoresResponse>([](Fixture& f) { return f.storeRepository->getStores(true); }),
            false},
        {"orders", op<OrdersResponse>([](Fixture& f) { return f.orderRepository->getOrders({}); }),
            false},
        {"products",
            op<ProductsResponse>([](Fixture& f) { return f.productRepository->getProducts({}); }),
            false},
        {"product_by_id",
            op<Product>([](Fixture& f) { return f.productRepository->findProductById(1); }), false},
        {"customers", op<CustomersResponse>([](Fixture& f) {
             return f.customerRepository->getCustomers({});
         }),
            false},
        {"sync_customers",
            op<CustomersResponse>([](Fixture& f) { return f.customerRepository->syncCustomers(); }),
            false},
        {"categories", op<CategoriesResponse>([](Fixture& f) {
             return f.categoryRepository->getCategories(false);
         }),
            false},
        {"category_insert",
            op<Category>([](Fixture& f) { return f.categoryRepository->insert({}); }), false},
        {"tables", op<TablesResponse>([](Fixture& f) { return f.tableRepository->getTables({}); }),
            false},
        {"store", op<StoreModel>([](Fixture& f) { return f.storeRepository->getStore(f.storeId); }),
            false},
        {"auth_user", op<User>([](Fixture& f) { return f.userRepository->getAuthUser(); }), false},
        {"check_in", op<bool>([](Fixture& f) { return f.userRepository->setCheckIn(true); }),
            false},
        {"currencies", op<CurrenciesResponse>([](Fixture& f) {
             return f.currencyRepository->getCurrencies();
         }),
            false},
        {"ingredients", op<IngredientsResponse>([](Fixture& f) {
             return f.ingredientRepository->getIngredients({});
         }),
            false},
        {"suppliers",
            op<SupplierList>([](Fixture& f) { return f.supplierRepository->getSuppliers({}); }),
            false},
        {"report_sale", op<ReportSaleResponse>([](Fixture& f) {
             return f.reportRepository->getReportSale({});
         }),
            false},
        {"printers_from_api",
            op<PrinterList>([](Fixture& f) { return f.printerRepository->getPrintersFromApi(); }),
            false},
    };
}

// ClosedPort means nothing listens at the address. The other four are failures the fake back end
// produces on request.
enum class FailureKind { ClosedPort, Unauthenticated, Validation, ServerError, ReceiveTimeout };

struct FailureCase {
    OperationCase operation;
    FailureKind kind;
};

class RepositoryFailureTest : public Fixture, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Sets up one kind of failure. ClosedPort returns before setFailure because a closed port
    // never reaches the back end, so a failure set there could not apply.
    void arrange(FailureKind kind)
    {
        test::Failure failure;
        switch (kind) {
        case FailureKind::ClosedPort:
            goOffline();
            return;
        // The braces scope config inside this case. The client gives up after 150 ms while the
        // back end waits 1 s, so the receive timeout always fires first.
        case FailureKind::ReceiveTimeout: {
            ApiClientConfig config;
            config.receiveTimeout = 150ms;
            connect(backend.baseUrl(), config);
            failure.kind = test::Failure::Kind::Delay;
            failure.delay = 1s;
            break;
        }
        case FailureKind::Unauthenticated:
            failure.kind = test::Failure::Kind::Unauthenticated;
            break;
        case FailureKind::Validation:
            failure.kind = test::Failure::Kind::Validation;
            break;
        case FailureKind::ServerError:
            failure.kind = test::Failure::Kind::ServerError;
            break;
        }
        backend.setFailure(failure);
    }
};

TEST_P(RepositoryFailureTest, OnlyTheNamedOperationsFallBackOnAConnectionError)
{
    const FailureCase c = GetParam();
    arrange(c.kind);

    // The exception is kept rather than asserted on the spot, so one body can check both the
    // success and the failure outcomes.
    std::exception_ptr failure;
    try {
        test::await(c.operation.run(*this));
    } catch (...) {
        failure = std::current_exception();
    }

    // Only this pair may succeed. failureKey shows what was thrown when it did not.
    if (c.kind == FailureKind::ClosedPort && c.operation.answersOffline) {
        EXPECT_FALSE(failure) << failureKey(failure).toStdString();
        return;
    }
    // Reached also by offline-capable operations under a 401, 422, 500 or timeout. Those must not
    // be turned into local success.
    ASSERT_TRUE(failure) << "the failure was turned into success";
    try {
        // Rethrown so that the catch clauses can sort the failure by type.
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        switch (c.kind) {
        case FailureKind::ClosedPort:
            // With no HTTP answer there is no status code to compare, so the failure's
            // classification is checked instead.
            EXPECT_EQ(Failure::kindOf(failure), Failure::Kind::connection);
            break;
        case FailureKind::ReceiveTimeout:
            EXPECT_EQ(e.kind(), ApiException::Kind::ReceiveTimeout);
            break;
        case FailureKind::Unauthenticated:
            // Each back-end failure kind must reach the caller with its own status: 401, 422 or
            // 500.
            EXPECT_EQ(e.statusCode(), 401);
            break;
        case FailureKind::Validation:
            EXPECT_EQ(e.statusCode(), 422);
            break;
        case FailureKind::ServerError:
            EXPECT_EQ(e.statusCode(), 500);
            break;
        }
    } catch (const SessionEndedError& e) {
        // A sale that would be kept offline is kept when the session has ended too; the
        // failure still ends the session.
        EXPECT_EQ(c.kind, FailureKind::Unauthenticated);
        // Only an operation that answers offline may end in SessionEndedError, and only under a
        // 401.
        EXPECT_TRUE(c.operation.answersOffline);
        EXPECT_TRUE(e.keptHere());
        EXPECT_EQ(Failure::of(failure).kind, Failure::Kind::unauthenticated);
    } catch (...) {
        // Any other exception type means something other than the back end's failure reached the
        // caller.
        ADD_FAILURE() << "not the back end's failure: " << failureKey(failure).toStdString();
    }
}

// Every operation crossed with every failure kind: 25 × 5 = 125 cases.
std::vector<FailureCase> failureCases()
{
    std::vector<FailureCase> cases;
    for (const OperationCase& operation : operations()) {
        for (FailureKind kind : {FailureKind::ClosedPort, FailureKind::Unauthenticated,
                 FailureKind::Validation, FailureKind::ServerError, FailureKind::ReceiveTimeout}) {
            cases.push_back({operation, kind});
        }
    }
    return cases;
}

// kinds is indexed by int(kind), so its order must match the enumerators. For example,
// order_insert with ReceiveTimeout (4) is named "order_insert_receive_timeout".
std::string caseName(const ::testing::TestParamInfo<FailureCase>& info)
{
    static const char* kinds[]
        = {"closed_port", "unauthenticated", "validation", "server_error", "receive_timeout"};
    return std::string(info.param.operation.name) + "_" + kinds[int(info.param.kind)];
}

INSTANTIATE_TEST_SUITE_P(
    Table, RepositoryFailureTest, ::testing::ValuesIn(failureCases()), caseName);

// Uses the plain fixture. getStores needs a kept copy, and that copy is built up step by step
// here.
class StoreListTest : public Fixture { };

TEST_F(StoreListTest, AnswersFromTheLocalCopyOnlyWithoutConnection)
{
    goOffline();
    // A fresh installation has no copy to answer from: the failure to connect is the answer,
    // not an empty list.
    EXPECT_THROW(test::await(storeRepository->getStores(std::nullopt)), ApiException);

    // Back online. Each settle() lets any write that getStores started without waiting land before
    // the count is read.
    connect(backend.baseUrl());
    test::await(storeRepository->getStores(false));
    settle();
    EXPECT_EQ(localCount("stores"), 0) << "only save replaces the local copy";
    // The true argument makes getStores save, and the fixture's back end holds one store, so the
    // count becomes 1.
    test::await(storeRepository->getStores(true));
    settle();
    EXPECT_EQ(localCount("stores"), 1);

    goOffline();
    // The offline answer is the saved copy. Its name is the one the fixture gave the store, and
    // the answer carries no meta.
    const StoresResponse offline = test::await(storeRepository->getStores(std::nullopt));
    ASSERT_TRUE(offline.data);
    EXPECT_EQ(offline.data->front()->name, QStringLiteral("Corner Mart"));
    EXPECT_FALSE(offline.meta);
}

} // namespace
