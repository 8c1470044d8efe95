// A scan at the till looks the code up in the local catalogue, and the sale screen's search
// reads a page of it on every keystroke: with a large shop's 20,000 products both must stay
// far below what a cashier notices (target: well under 5 ms each).

#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "core/local_db/local_database.h"
#include "core/local_db/local_database_client.h"
#include "data/local/product_data_source.h"
#include "data/network/api/product_api.h"
#include "data/repositories/product_repository_impl.h"
#include "presentation/product/store/product_store.h"

namespace {

// Each product is written with two variants, so the file holds 20,000 product records with 40,000
// variant entries inside them.
constexpr int productCount = 20000;

// Product i's own barcode is "885000" followed by i, and its variants' codes are "77700" followed
// by i*10+v. For i = 10000 that gives 77700100000 and 77700100001. The price cycles with i % 100,
// so i = 1234 costs 2.5 + 3.4 = 5.9.
Json product(int i)
{
    Json variants = Json::array();
    for (int v = 0; v < 2; ++v)
        variants.push_back(
            Json {{"id", i * 10 + v}, {"name", "Size " + std::to_string(v)}, {"price", 1.5 + v},
                {"is_sale", true}, {"barcode", "77700" + std::to_string(i * 10 + v)}});
    return Json {{"id", i}, {"uuid", "9b1d2c3e-0000-4000-8000-" + std::to_string(i)},
        {"name", "Product " + std::to_string(i)},
        {"description", "Shelf " + std::to_string(i % 40)},
        {"barcode", "885000" + std::to_string(i)}, {"price", 2.5 + (i % 100) / 10.0}, {"status", 1},
        {"type", 1}, {"quantity", 100.0}, {"sync_type", nullptr},
        {"updated_at", "2024-05-02 11:30:00"}, {"variants", variants}};
}

// The catalogue in a database file, and the store over repositories that never reach a
// back end.
class Catalogue {
public:
    Catalogue()
    {
        // After the header line, each line holds one record: a key from 1 to productCount equal to
        // the product's id, the store name "products", and the product's JSON.
        QByteArray text = "{\"version\":1,\"svl_db\":1}\n";
        for (int i = 1; i <= productCount; ++i)
            text += "{\"key\":" + QByteArray::number(i) + ",\"store\":\"products\",\"value\":"
                + QByteArray::fromStdString(product(i).dump()) + "}\n";
        // The file is written into the temporary folder under the name the database expects, and
        // provideDatabase is then pointed at that folder.
        QFile file(m_folder.filePath(QString::fromLatin1(LocalDatabase::fileName)));
        // A failed open or a short write stops the run, since every benchmark would otherwise read
        // a partial catalogue.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write the benchmark database");
        // The file is closed before the database opens the folder, so its reading sees every
        // written line.
        file.close();
        // waitFor drives the coroutine to its end here, so the constructor returns only once the
        // database is open.
        m_database = QCoro::waitFor(LocalDatabaseClient::provideDatabase(m_folder.path()));
        // Each layer takes a reference to the one built before it, so this order must hold. The
        // members are declared in the same order, so the dependent layers are destroyed first.
        m_source = std::make_unique<ProductDataSource>(*m_database);
        m_api = std::make_unique<ProductApi>(m_client);
        m_repository = std::make_unique<ProductRepositoryImpl>(*m_source, *m_api);
        m_getProducts = std::make_unique<GetProductsUseCase>(*m_repository);
        m_getProductsLocal = std::make_unique<GetProductsLocalUseCase>(*m_repository);
        m_sync = std::make_unique<SyncProductsUseCase>(*m_repository);
        m_insert = std::make_unique<InsertProductUseCase>(*m_repository);
        m_update = std::make_unique<UpdateProductUseCase>(*m_repository);
        m_remove = std::make_unique<DeleteProductUseCase>(*m_repository);
        m_global = std::make_unique<GetGlobalProductByBarcodeUseCase>(*m_repository);
        m_barcode = std::make_unique<FindProductByBarcodeUseCase>(*m_repository);
        m_byId = std::make_unique<FindProductByIdUseCase>(*m_repository);
        m_ingredients = std::make_unique<UpdateProductIngredientUseCase>(*m_repository);
        // The store receives references to the ten use cases, not ownership; they live as long as
        // this Catalogue.
        store = std::make_unique<ProductStore>(
            ProductUseCases {
                .getProducts = *m_getProducts,
                .getProductsLocal = *m_getProductsLocal,
                .syncProducts = *m_sync,
                .insert = *m_insert,
                .update = *m_update,
                .remove = *m_remove,
                .getGlobalProductByBarcode = *m_global,
                .findProductByBarcode = *m_barcode,
                .findProductById = *m_byId,
                .updateProductIngredient = *m_ingredients,
            },
            std::make_unique<ErrorStore>());
    }

    // Lets the search benchmark call the local use case directly rather than going through the
    // store.
    GetProductsLocalUseCase& localSearch() { return *m_getProductsLocal; }

private:
    // Declared first so it is destroyed last, after the database that read its file; the folder
    // and file go with it.
    QTemporaryDir m_folder;
    ApiClient m_client {ApiClientConfig {QStringLiteral("http://127.0.0.1:9/api")}};
    std::unique_ptr<LocalDatabaseClient> m_database;
    std::unique_ptr<ProductDataSource> m_source;
    std::unique_ptr<ProductApi> m_api;
    std::unique_ptr<ProductRepositoryImpl> m_repository;
    std::unique_ptr<GetProductsUseCase> m_getProducts;
    std::unique_ptr<GetProductsLocalUseCase> m_getProductsLocal;
    std::unique_ptr<SyncProductsUseCase> m_sync;
    std::unique_ptr<InsertProductUseCase> m_insert;
    std::unique_ptr<UpdateProductUseCase> m_update;
    std::unique_ptr<DeleteProductUseCase> m_remove;
    std::unique_ptr<GetGlobalProductByBarcodeUseCase> m_global;
    std::unique_ptr<FindProductByBarcodeUseCase> m_barcode;
    std::unique_ptr<FindProductByIdUseCase> m_byId;
    std::unique_ptr<UpdateProductIngredientUseCase> m_ingredients;

public:
    // Declared after every use case it refers to, so it is destroyed before them.
    std::unique_ptr<ProductStore> store;
};

Catalogue& catalogue()
{
    // A function-local static is built the first time a benchmark asks for it. The file is written
    // and read once per run, outside every timing loop.
    static Catalogue instance;
    return instance;
}

// A variant's code of a product in the middle of the table: the look-up reads the variants too.
void BM_FindProductByBarcode(benchmark::State& state)
{
    ProductStore& store = *catalogue().store;
    // productCount / 2 * 10 + 1 = 100001, giving "77700100001", the second variant of product
    // 10000.
    const QString code = QStringLiteral("77700%1").arg(productCount / 2 * 10 + 1);
    for (auto _ : state) {
        Product found = QCoro::waitFor(store.findProductByBarcode(code));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindProductByBarcode)->Unit(benchmark::kMillisecond);

// The first page of a name search, as the sale screen's search field asks for it.
void BM_LocalNameSearch(benchmark::State& state)
{
    GetProductsLocalUseCase& search = catalogue().localSearch();
    for (auto _ : state) {
        // The parameters are rebuilt on each iteration because call takes them by move.
        GetProductsParams params;
        params.search = QStringLiteral("product 1234");
        params.page = 1;
        // Every written product has status 1, so the filter excludes none of them.
        params.status = 1;
        ProductsResponse page = QCoro::waitFor(search.call(std::move(params)));
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_LocalNameSearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Debug messages are dropped so they do not mix with the benchmark's table; every other
    // message goes to stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
