// The invoice is built again on every change of format or language in the viewer, on the
// till's only thread: a long A4 invoice must be ready well inside what a user waits for.
// Target: 300 lines on A4 in under 300 ms.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "domain/entities/store.h"
#include "presentation/printing/invoice.h"

namespace {

// Builds an order of `lines` items whose sums agree. For 300 lines that is a subtotal of 1500, a
// 10% discount of 150, tax of 135 on the remaining 1350, a total of 1485 and 1500 received.
Order orderOf(int lines)
{
    Json items = Json::array();
    for (int i = 0; i < lines; ++i) {
        // Three names come in turn by i % 3, two of them written as Unicode escapes. Every fourth
        // line (i = 0, 4, 8, ...) carries a note.
        const char* name = i % 3 == 0 ? "\u1780\u17B6\u17A0\u17D2\u179C\u17C1\u1791\u17B9\u1780"
            : i % 3 == 1              ? "\u70ED\u62FF\u94C1"
                                      : "Iced latte (Large)";
        items.push_back(Json {{"name", name}, {"note", i % 4 == 0 ? "less sugar" : ""},
            {"price", 2.5}, {"quantity", 2.0}, {"total", 5.0},
            {"product", Json {{"barcode", "885000" + std::to_string(1000 + i)}}}});
    }
    Json order {{"status", "A"}, {"order_number", "ORD-004217"}, {"items", items},
        {"customer", Json {{"name", "Dara"}, {"phone", "012 345 678"}}}, {"subtotal", 5.0 * lines},
        {"discount_type", "percentage"}, {"discount_percentage", 10}, {"discount", 0.5 * lines},
        {"tax_name", "VAT"}, {"tax_rate", 10.0}, {"tax_amount", 0.45 * lines},
        {"total", 4.95 * lines}, {"received_amount", 5.0 * lines},
        {"created_at", "2024-03-05 14:07:09"}};
    return Order::fromJson(order);
}

void buildInvoice(benchmark::State& state)
{
    // The order and page format are made before the loop, so only the PDF building is timed.
    // byName must find "A4", since its result is dereferenced.
    const Order order = orderOf(int(state.range(0)));
    StoreModel store;
    store.name = QStringLiteral("Corner Cafe");
    store.address = QStringLiteral("St. 51, Phnom Penh");
    Currency dollar;
    dollar.symbol = QStringLiteral("$");
    const PdfPageFormat a4 = *PdfPageFormat::byName(QStringLiteral("A4"));
    for (auto _ : state) {
        QByteArray bytes = buildInvoicePdf(a4, order, &dollar, &store, QStringLiteral("en"));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(buildInvoice)->Arg(300)->Unit(benchmark::kMillisecond);

void buildRollInvoice(benchmark::State& state)
{
    const Order order = orderOf(int(state.range(0)));
    StoreModel store;
    store.name = QStringLiteral("Corner Cafe");
    Currency dollar;
    dollar.symbol = QStringLiteral("$");
    // The roll run uses a store without an address and the "km" language.
    const PdfPageFormat roll = *PdfPageFormat::byName(QStringLiteral("80mm"));
    for (auto _ : state) {
        QByteArray bytes = buildInvoicePdf(roll, order, &dollar, &store, QStringLiteral("km"));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(buildRollInvoice)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is built, since the platform is chosen then; a platform already
    // named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
