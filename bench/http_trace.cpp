// The console trace of one catalogue page: an answer of 100 products or 100 customers, read
// element by element as the download reads it, printed by the logging interceptor to a console
// that goes nowhere. The catalogue download prints one such answer per page; the floor is the
// decoding of the same answer without its trace. The trace measured is the detailed one, with
// headers and bodies, which the "pos.http" category's debug messages switch on; by default an
// answer is one line.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include "core/http/api_request.h"
#include "core/http/api_response.h"
#include "data/network/interceptors/logging_interceptor.h"
#include "fixtures.h"
#include "quiet_console.h"

namespace {

void BM_TracePage(benchmark::State& state)
{
    const QByteArray bytes = bench::cataloguePageAnswer(state.range(0) == 1);
    const QByteArray type("application/json");
    LoggingInterceptor logging;
    const bool traced = state.range(1) == 1;
    ApiRequest request {"GET", QUrl(QStringLiteral("http://127.0.0.1/api/products")), {}, {}};
    bench::QuietConsole silent;
    for (auto _ : state) {
        ApiResponse response;
        response.statusCode = 200;
        response.statusMessage = QStringLiteral("OK");
        response.body = ApiResponse::decodeBody(bytes, type, "data", response.listed);
        if (traced)
            logging.onResponse(request, response);
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

} // namespace

// {products (1) or customers (0), traced (1) or decoded only (0)}
BENCHMARK(BM_TracePage)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("pos.http.debug=true"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
