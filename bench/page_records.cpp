// Reading the records of one catalogue page as the download reads them: an answer of 100
// products or 100 customers, decoded with its list left aside, then each element read in place
// from the parsed answer. Beside it, in the same run: the same elements each built as a JSON
// value first and read from that, which is what reading in place saves.
// Then the texts the local database stores of such a page (the later pages of a download):
// written straight from the parsed answer, beside each record read in place and written.
// Last, simdjson's On-Demand reader on the same product pages: each product read into the same
// record from the fields as they come (BM_OnDemandPageRecords, beside BM_ReadPageRecords'
// per-shape reader), and each member's value only touched (BM_OnDemandPageScan: the least that
// reader costs). Both copy the answer into a padded buffer first, which that reader needs.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <simdjson.h>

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

namespace ondemand = simdjson::ondemand;

// A text member: the text, or nothing for null.
std::optional<QString> onDemandText(ondemand::value value)
{
    if (value.is_null())
        return std::nullopt;
    std::string_view text;
    if (value.get_string().get(text))
        throw std::runtime_error("a text member holds something else");
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A number member: the number, or nothing for null.
std::optional<double> onDemandNumber(ondemand::value value)
{
    if (value.is_null())
        return std::nullopt;
    return double(value.get_double());
}

// An integer member, also when the back end sends it as a text of digits.
std::optional<qint64> onDemandInteger(ondemand::value value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.type() == ondemand::json_type::string)
        return onDemandText(value)->toLongLong();
    return qint64(value.get_int64());
}

std::shared_ptr<Variant> onDemandVariant(ondemand::object object)
{
    auto variant = std::make_shared<Variant>();
    for (auto field : object) {
        const std::string_view key = field.unescaped_key();
        ondemand::value value = field.value();
        if (key == "id")
            variant->id = onDemandInteger(value);
        else if (key == "uuid")
            variant->uuid = onDemandText(value);
        else if (key == "name")
            variant->name = onDemandText(value);
        else if (key == "barcode")
            variant->barcode = onDemandText(value);
        else if (key == "price")
            variant->price = onDemandNumber(value);
        else if (key == "cost")
            variant->cost = onDemandNumber(value);
        else if (key == "qty_conversion")
            variant->qtyConversion = onDemandNumber(value);
        else if (key == "quantity")
            variant->quantity = onDemandNumber(value);
        else if (key == "is_sale")
            variant->isSale = bool(value.get_bool());
        else if (key == "is_purchase")
            variant->isPurchase = bool(value.get_bool());
    }
    return variant;
}

// Every member of the fixture's products that the record keeps, dispatched by name as the
// fields come; members the record does not keep are stepped over.
std::shared_ptr<Product> onDemandProduct(ondemand::object object)
{
    auto product = std::make_shared<Product>();
    using Text = std::optional<QString> Product::*;
    using Number = std::optional<double> Product::*;
    using Integer = std::optional<qint64> Product::*;
    static const std::map<std::string_view, Text, std::less<>> texts {{"name", &Product::name},
        {"description", &Product::description}, {"image", &Product::image},
        {"barcode", &Product::barcode}, {"created_at", &Product::createdAt},
        {"updated_at", &Product::updatedAt}, {"deleted_at", &Product::deletedAt},
        {"uuid", &Product::uuid}, {"sync_type", &Product::syncType}};
    static const std::map<std::string_view, Number, std::less<>> numbers {
        {"price", &Product::price}, {"cost", &Product::cost}, {"quantity", &Product::quantity},
        {"notify_quantity", &Product::notifyQuantity}, {"items_per_box", &Product::itemsPerBox}};
    static const std::map<std::string_view, Integer, std::less<>> integers {{"id", &Product::id},
        {"status", &Product::status}, {"type", &Product::type}, {"store_id", &Product::storeId},
        {"user_id", &Product::userId}, {"category_id", &Product::categoryId}};
    for (auto field : object) {
        const std::string_view key = field.unescaped_key();
        ondemand::value value = field.value();
        if (const auto text = texts.find(key); text != texts.end()) {
            (*product).*(text->second) = onDemandText(value);
        } else if (const auto number = numbers.find(key); number != numbers.end()) {
            (*product).*(number->second) = onDemandNumber(value);
        } else if (const auto integer = integers.find(key); integer != integers.end()) {
            (*product).*(integer->second) = onDemandInteger(value);
        } else if (key == "variants") {
            std::vector<std::shared_ptr<Variant>> variants;
            for (ondemand::object variant : value.get_array())
                variants.push_back(onDemandVariant(variant));
            product->variants = std::move(variants);
        }
    }
    return product;
}

void BM_OnDemandPageRecords(benchmark::State& state)
{
    const QByteArray bytes = bench::cataloguePageAnswer(true);
    ondemand::parser parser;
    for (auto _ : state) {
        const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
        ondemand::document page = parser.iterate(padded);
        std::vector<std::shared_ptr<Product>> products;
        for (ondemand::object record : page["data"].get_array())
            products.push_back(onDemandProduct(record));
        if (products.size() != 100 || products.back()->variants->size() != 2)
            state.SkipWithError("the page was not read whole");
        benchmark::DoNotOptimize(products.data());
    }
    state.SetItemsProcessed(qint64(state.iterations()) * 100);
}

// Each member's value touched: a text's view, a number read, a list's elements walked.
size_t touchValue(ondemand::value value)
{
    switch (value.type()) {
    case ondemand::json_type::object: {
        size_t touched = 0;
        for (auto field : value.get_object())
            touched += touchValue(field.value());
        return touched;
    }
    case ondemand::json_type::array: {
        size_t touched = 0;
        for (ondemand::value element : value.get_array())
            touched += touchValue(element);
        return touched;
    }
    case ondemand::json_type::string:
        return std::string_view(value.get_string()).size();
    case ondemand::json_type::number:
        return size_t(double(value.get_double()) != 0);
    case ondemand::json_type::boolean:
        return size_t(bool(value.get_bool()));
    case ondemand::json_type::null:
        return size_t(value.is_null());
    }
    return 0;
}

void BM_OnDemandPageScan(benchmark::State& state)
{
    const QByteArray bytes = bench::cataloguePageAnswer(true);
    ondemand::parser parser;
    for (auto _ : state) {
        const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
        ondemand::document page = parser.iterate(padded);
        size_t records = 0, touched = 0;
        for (ondemand::value record : page["data"].get_array()) {
            touched += touchValue(record);
            ++records;
        }
        if (records != 100)
            state.SkipWithError("the page was not read whole");
        benchmark::DoNotOptimize(touched);
    }
    state.SetItemsProcessed(qint64(state.iterations()) * 100);
}

} // namespace

// {products (1) or customers (0), read in place (1) or from each element built (0)}
BENCHMARK(BM_ReadPageRecords)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMicrosecond);
// {products (1) or customers (0), written straight (1) or from each record read (0)}
BENCHMARK(BM_WritePageTexts)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnDemandPageRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnDemandPageScan)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
