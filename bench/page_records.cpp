// Reading the records of one catalogue page as the download reads them: an answer of 100
// products or 100 customers, decoded with its list left aside, then each element read in place
// from the parsed answer. Beside it, in the same run: the same elements each built as a JSON
// value first and read from that, which is what reading in place saves.
// Then the texts the local database stores of such a page (the later pages of a download):
// written straight from the parsed answer, beside each record read in place and written.

#include <benchmark/benchmark.h>

#include "core/http/api_response.h"
#include "core/json/record_members.h"
#include "domain/entities/customer.h"
#include "domain/entities/product.h"
#include "fixtures.h"

namespace {

template <class R> size_t readRecords(const json::ListElements& listed, bool inPlace)
{
    if (inPlace)
        return json::readSharedList<R>(listed).size();
    std::vector<std::shared_ptr<R>> records;
    listed.forEach([&](const Json& element) {
        json::requireObject(element, listed.key().c_str());
        records.push_back(std::make_shared<R>(R::fromJson(element)));
    });
    return records.size();
}

void BM_ReadPageRecords(benchmark::State& state)
{
    const bool products = state.range(0) == 1;
    const bool inPlace = state.range(1) == 1;
    const QByteArray bytes = bench::cataloguePageAnswer(products);
    const QByteArray type("application/json");
    for (auto _ : state) {
        std::optional<json::ListElements> listed;
        const Json body = ApiResponse::decodeBody(bytes, type, "data", listed);
        const size_t read = products ? readRecords<Product>(*listed, inPlace)
                                     : readRecords<Customer>(*listed, inPlace);
        if (read != 100)
            state.SkipWithError("the page was not read whole");
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(qint64(state.iterations()) * 100);
}

template <class R> size_t writeTexts(const json::ListElements& listed, bool straight)
{
    if (straight)
        return json::writtenList<R>(listed).size();
    std::vector<json::WrittenObject> texts;
    for (const auto& record : json::readSharedList<R>(listed))
        texts.push_back(json::writtenObject(*record));
    return texts.size();
}

void BM_WritePageTexts(benchmark::State& state)
{
    const bool products = state.range(0) == 1;
    const bool straight = state.range(1) == 1;
    const QByteArray bytes = bench::cataloguePageAnswer(products);
    const QByteArray type("application/json");
    for (auto _ : state) {
        std::optional<json::ListElements> listed;
        const Json body = ApiResponse::decodeBody(bytes, type, "data", listed);
        const size_t written = products ? writeTexts<Product>(*listed, straight)
                                        : writeTexts<Customer>(*listed, straight);
        if (written != 100)
            state.SkipWithError("the page was not written whole");
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(qint64(state.iterations()) * 100);
}

} // namespace

// {products (1) or customers (0), read in place (1) or from each element built (0)}
BENCHMARK(BM_ReadPageRecords)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMicrosecond);
// {products (1) or customers (0), written straight (1) or from each record read (0)}
BENCHMARK(BM_WritePageTexts)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
