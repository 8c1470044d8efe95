// Building a receipt's blocks, laying them out and painting them for the printer all run on
// the till's only thread, right after a sale; a long receipt must stay far below what a
// cashier notices, on 80 mm paper and scaled to 58 mm.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "domain/entities/store.h"
#include "platform/printing/esc_pos_generator.h"
#include "presentation/printing/receipt.h"

namespace {

// A paid order of 60 lines in Latin, Khmer and Chinese, with notes, discount, tax and payments.
Order longOrder()
{
    Json items = Json::array();
    for (int i = 0; i < 60; ++i) {
        const char* name = i % 3 == 0 ? "\u1780\u17B6\u17A0\u17D2\u179C\u17C1\u1791\u17B9\u1780"
            : i % 3 == 1              ? "\u70ED\u62FF\u94C1"
                                      : "Iced latte (Large)";
        items.push_back(Json {{"name", name}, {"note", i % 4 == 0 ? "less sugar" : ""},
            {"price", 2.5}, {"quantity", 2.0}, {"total", 5.0}});
    }
    Json order {{"status", "A"}, {"order_number", "ORD-004217"}, {"items", items},
        {"subtotal", 300.0}, {"discount_type", "percentage"}, {"discount_percentage", 10},
        {"discount", 30.0}, {"tax_name", "VAT"}, {"tax_rate", 10.0}, {"tax_amount", 27.0},
        {"total", 297.0}, {"received_amount", 300.0},
        {"payments", Json::array({Json {{"amount", 200.0}}, Json {{"amount", 100.0}}})},
        {"created_at", "2024-03-05 14:07:09"}};
    return Order::fromJson(order);
}

void printReceipt(benchmark::State& state)
{
    const Order order = longOrder();
    StoreModel store;
    store.name = QStringLiteral("Corner Cafe");
    Currency dollar;
    dollar.symbol = QStringLiteral("$");
    const int dots = int(state.range(0));
    for (auto _ : state) {
        const Receipt receipt(&store, &order, &dollar, QStringLiteral("km"), 24);
        EscPosGenerator generator;
        QByteArray bytes = generator.imageRaster(renderLayout(receipt, dots));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(printReceipt)->Arg(560)->Arg(384)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
