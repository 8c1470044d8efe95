// Every tap on a product and every discount change recomputes the sale on the till's only
// thread, so a long order (a party's table, a wholesale basket) must stay far below what a
// cashier notices.

#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "core/local_db/local_database_client.h"
#include "order_store_graph.h"
#include "presentation/order/store/sale_store.h"

namespace {

constexpr int lineCount = 300;

// The store over real repositories that are never reached: the cart work is local.
class Till {
public:
    Till()
        : m_database(QCoro::waitFor(LocalDatabaseClient::provideDatabase(m_folder.path()))),
          m_graph(*m_database), store(m_graph.store)
    {
        auto shop = std::make_shared<StoreModel>();
        shop->taxType = QStringLiteral("added");
        shop->taxRate = 10.0;
        auto cashier = std::make_shared<User>();
        cashier->id = 1;
        m_graph.context.setUser(cashier);
        m_graph.context.setStore(shop);
        store.createNewForm();
        for (int i = 0; i < lineCount; ++i)
            store.addToCart(product(i), i % 2 ? variant(i) : nullptr, 1,
                i % 5 ? std::nullopt : std::optional<QString>(QStringLiteral("less sugar")));
    }

    static std::shared_ptr<Product> product(int i)
    {
        auto p = std::make_shared<Product>();
        p->id = 1000 + i;
        p->uuid = QStringLiteral("7d3c2a10-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        p->name = QStringLiteral("Product %1").arg(i);
        p->price = 1.25 + i;
        p->barcode = QStringLiteral("885%1").arg(i, 9, 10, QLatin1Char('0'));
        return p;
    }

    static std::shared_ptr<Variant> variant(int i)
    {
        auto v = std::make_shared<Variant>();
        v->id = 5000 + i;
        v->uuid = QStringLiteral("9a1b0c20-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        v->name = QStringLiteral("Large");
        v->price = 2.5 + i;
        return v;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<LocalDatabaseClient> m_database;
    bench::OrderStoreGraph m_graph;

public:
    SaleStore& store;
};

// A tap on a product already in a 300-line cart: every line is compared, one raised.
void addToCartExistingLine(benchmark::State& state)
{
    Till till;
    const auto again = Till::product(lineCount / 2);
    for (auto _ : state)
        till.store.addToCart(again);
    benchmark::DoNotOptimize(till.store.newOrder()->total);
}
BENCHMARK(addToCartExistingLine)->Unit(benchmark::kMicrosecond);

// A tap on a product not yet in the cart: the 301st line is made; it is taken out again
// outside the measurement.
void addToCartNewLine(benchmark::State& state)
{
    Till till;
    const auto extra = Till::product(lineCount);
    for (auto _ : state) {
        till.store.addToCart(extra);
        state.PauseTiming();
        till.store.removeFromCart(till.store.items().back());
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(till.store.newOrder()->total);
}
BENCHMARK(addToCartNewLine)->Unit(benchmark::kMicrosecond);

// A discount typed on a 300-line order.
void calculateDiscount(benchmark::State& state)
{
    Till till;
    for (auto _ : state)
        till.store.calculate(QStringLiteral("percentage"), QStringLiteral("10"));
    benchmark::DoNotOptimize(till.store.newOrder()->total);
}
BENCHMARK(calculateDiscount)->Unit(benchmark::kMicrosecond);

// A quantity changed in the line dialog: the order is copied through its JSON form.
void changeQuantity(benchmark::State& state)
{
    Till till;
    const auto line = till.store.items()[lineCount / 2];
    double quantity = 1;
    for (auto _ : state)
        till.store.changeQty(line, QString(), ++quantity);
    benchmark::DoNotOptimize(till.store.newOrder()->total);
}
BENCHMARK(changeQuantity)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
