#include <csignal>
#include <set>
#include <stdexcept>

#ifdef __linux__
#include <sys/resource.h>
#endif

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/async/detach.h"
#include "core/http/api_exception.h"
#include "core/json/record_members.h"
#include "core/local_db/local_database_error.h"
#include "core/store/failure.h"
#include "repository_fixture.h"

namespace {

Json serverProduct(const std::string& uuid, const std::string& updatedAt)
{
    return Json {{"name", "Product " + uuid}, {"uuid", uuid}, {"status", 1},
        {"updated_at", updatedAt}, {"created_at", "2026-01-01 08:00:00"}};
}

Product localProduct(const QString& uuid, const QString& name, const QString& description = {})
{
    Product product;
    product.uuid = uuid;
    product.name = name;
    if (!description.isEmpty())
        product.description = description;
    product.status = 1;
    return product;
}

Customer localCustomer(const QString& uuid, const QString& name)
{
    Customer customer;
    customer.uuid = uuid;
    customer.name = name;
    return customer;
}

class CatalogueRepositoryTest : public test::RepositoryFixture {
protected:
    // The database file as it is now: what a kill at this moment leaves on the disk.
    QByteArray databaseFile() const
    {
        QFile file(database->database().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A new start of the program over the same folder after a kill that left `file`: the local
    // database is opened again from it, the data sources and repositories built over it, offline.
    void restartOfflineWith(const QByteArray& file)
    {
        const QString path = database->database().filePath();
        stores.reset();
        products.reset();
        customers.reset();
        orders.reset();
        doubts.reset();
        printers.reset();
        categories.reset();
        tables.reset();
        database.reset();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(file);
        written.close();
        database = test::await(LocalDatabaseClient::provideDatabase(folder.path()));
        stores = std::make_unique<StoreDataSource>(*database);
        products = std::make_unique<ProductDataSource>(*database);
        customers = std::make_unique<CustomerDataSource>(*database);
        orders = std::make_unique<OrderDataSource>(*database);
        doubts = std::make_unique<WriteInDoubtDataSource>(*database);
        printers = std::make_unique<PrinterDataSource>(*database);
        categories = std::make_unique<CategoryDataSource>(*database);
        tables = std::make_unique<TableDataSource>(*database);
        goOffline();
    }

    // How many of the collection's records carry each uuid more than once.
    qint64 heldTwice(const char* collection)
    {
        std::set<std::string> seen;
        qint64 twice = 0;
        for (const DbRecord& record : test::await(database->collection(collection).find())) {
            if (!seen.insert(record.value.value("uuid", std::string())).second)
                ++twice;
        }
        return twice;
    }

    std::vector<std::string> requestLines() const
    {
        std::vector<std::string> lines;
        for (const auto& request : backend.requests())
            lines.push_back(request.method + " " + request.path + "?" + request.rawQuery);
        return lines;
    }
};

TEST_F(CatalogueRepositoryTest, PageMergeStopsAtTheFirstUnchangedRecordAndCountsTheRest)
{
    for (const char* uuid : {"p1", "p2", "p3", "p4"})
        backend.add(storeId, "products", serverProduct(uuid, "2026-02-02 10:00:00"));
    const std::vector<Json> server = backend.records(storeId, "products");
    // p2 changed on the server since it was kept, p3 is as kept, p4 is not kept at all.
    Product outdated = Product::fromJson(server[1]);
    outdated.updatedAt = QStringLiteral("2020-01-01 00:00:00");
    test::await(products->insert(outdated));
    test::await(products->insert(Product::fromJson(server[2])));

    const ProductsResponse page = test::await(productRepository->getProducts({}));

    EXPECT_EQ(page.localInsertCount, 1);
    EXPECT_EQ(page.localUpdateCount, 1);
    EXPECT_EQ(page.serverCount, 4);
    EXPECT_EQ(localCount("products"), 3) << "p4 lies past the unchanged p3";
    const auto p2 = test::await(products->getAllSortedByFilter({DbFilter::equals("uuid", "p2")}));
    ASSERT_EQ(p2.size(), 1u);
    EXPECT_EQ(p2[0]->updatedAt, Product::fromJson(server[1]).updatedAt);
}

TEST_F(CatalogueRepositoryTest, CustomerPageMergeCountsLikeProducts)
{
    for (const char* uuid : {"c1", "c2"}) {
        backend.add(storeId, "customers",
            Json {{"name", uuid}, {"uuid", uuid}, {"updated_at", "2026-02-02 10:00:00"}});
    }
    const CustomersResponse page = test::await(customerRepository->getCustomers({}));
    EXPECT_EQ(page.localInsertCount, 2);
    EXPECT_FALSE(page.localUpdateCount);
    EXPECT_EQ(localCount("customers"), 2);

    const CustomersResponse again = test::await(customerRepository->getCustomers({}));
    EXPECT_FALSE(again.localInsertCount) << "the first record is unchanged: nothing is merged";
    EXPECT_EQ(localCount("customers"), 2);
}

TEST_F(CatalogueRepositoryTest, FullSyncReplacesTheLocalCopyPageByPage)
{
    for (int i = 0; i < 250; ++i)
        backend.add(storeId, "customers", Json {{"name", "C" + std::to_string(i)}});
    test::await(customers->insert(localCustomer(QStringLiteral("stale"), QStringLiteral("Old"))));
    test::await(customers->update(
        Customer::fromJson(Json {{"uuid", "stale"}, {"id", 5}, {"name", "Old"}})));

    const CustomersResponse first = test::await(customerRepository->syncCustomers());
    settle();

    ASSERT_TRUE(first.meta);
    EXPECT_EQ(first.meta->total, 250);
    EXPECT_EQ(first.meta->currentPage, 1);
    EXPECT_EQ(localCount("customers"), 250);
    std::vector<std::string> pages;
    for (const auto& request : backend.requests()) {
        if (request.method == "GET")
            pages.push_back(request.rawQuery);
    }
    EXPECT_EQ(pages,
        (std::vector<std::string> {"search&page=1&per_page=100", "search&page=2&per_page=100",
            "search&page=3&per_page=100", "search&page=1&per_page=100"}))
        << "the first page again, for records that moved onto it meanwhile";
}

// A list whose pages do not keep to what the first page said is malformed, and the download
// ends at once: a page number that does not advance, or a billion pages for 250 records, would
// otherwise be asked for without end (the back end's switch turns itself off after a few).
// Nothing of it stays stored, and the copy from before stays whole.
TEST_F(CatalogueRepositoryTest, AFullSyncOfMalformedPagesEndsAndKeepsTheOldCopy)
{
    for (int i = 0; i < 250; ++i)
        backend.add(storeId, "customers", Json {{"name", "C" + std::to_string(i)}});
    struct Case {
        test::Failure::Kind fault;
        int requests;
    };
    for (const Case& c : {Case {test::Failure::Kind::RepeatedPage, 2},
             Case {test::Failure::Kind::EndlessPages, 1}}) {
        SCOPED_TRACE(int(c.fault));
        test::await(customers->deleteAll());
        Customer old = localCustomer(QStringLiteral("old"), QStringLiteral("Old"));
        old.id = 9999; // the back end's already: nothing to push
        test::await(customers->insert(old));
        backend.clearRequests();
        backend.setFailure({.kind = c.fault, .pathContains = "/api/customers", .times = 6});

        EXPECT_THROW(test::await(customerRepository->syncCustomers()), MalformedAnswerError);
        backend.clearFailure();
        settle();

        EXPECT_EQ(std::ssize(requestLines()), c.requests) << "asked no further";
        const auto kept = test::await(customers->getAllSortedByFilter({}));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0]->uuid, QStringLiteral("old"));
    }
}

// A sync of the current store that fails on its second page, however it fails, leaves the
// catalogue as it was: a known barcode is still found without the network.
TEST_F(CatalogueRepositoryTest, AnInStoreSyncThatFailsOnALaterPageKeepsTheOldCopy)
{
    for (int i = 0; i < 150; ++i) {
        const std::string n = std::to_string(i);
        backend.add(storeId, "products", serverProduct("s" + n, "2026-01-01"));
        backend.add(storeId, "customers", Json {{"name", "C" + n}, {"uuid", "c" + n}});
    }
    test::await(productRepository->syncProducts());
    test::await(customerRepository->syncCustomers());
    settle();
    Product scanned = Product::fromJson(backend.records(storeId, "products")[120]);
    scanned.barcode = QStringLiteral("8850001");
    test::await(products->update(scanned));

    struct Case {
        const char* name;
        test::Failure::Kind fault;
        bool malformed;
    };
    const Case cases[] = {
        {"a repeated page number", test::Failure::Kind::RepeatedPage, true},
        {"the session ended", test::Failure::Kind::Unauthenticated, false},
        {"a server error", test::Failure::Kind::ServerError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* path : {"/api/products", "/api/customers"}) {
            SCOPED_TRACE(path);
            const int gate = backend.holdRequests("GET", "page=2&");
            QCoro::Task<void> sync
                = [](CatalogueRepositoryTest& t, bool products) -> QCoro::Task<void> {
                if (products)
                    co_await t.productRepository->syncProducts();
                else
                    co_await t.customerRepository->syncCustomers();
            }(*this, std::string(path) == "/api/products");
            ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
            test::Failure failure;
            failure.kind = c.fault;
            failure.pathContains = path;
            failure.times = 1;
            backend.setFailure(failure);
            backend.openGate(gate);
            if (c.malformed)
                EXPECT_THROW(test::await(std::move(sync)), MalformedAnswerError);
            else
                EXPECT_THROW(test::await(std::move(sync)), ApiException);
            backend.clearFailure();
            settle();

            EXPECT_EQ(localCount("products"), 150);
            EXPECT_EQ(localCount("customers"), 150);
        }
    }
    goOffline();
    const Product found
        = test::await(productRepository->findProductByBarcode(QStringLiteral("8850001")));
    EXPECT_EQ(found.uuid, QStringLiteral("s120"));
}

// The program is killed while an in-store sync awaits a later page: after the restart, offline,
// the catalogue is the copy from before the sync, each record once.
TEST_F(CatalogueRepositoryTest, AnInStoreSyncKilledOnALaterPageLeavesEachRecordOnceAfterARestart)
{
    for (int i = 0; i < 150; ++i) {
        const std::string n = std::to_string(i);
        backend.add(storeId, "products", serverProduct("s" + n, "2026-01-01"));
        backend.add(storeId, "customers", Json {{"name", "C" + n}, {"uuid", "c" + n}});
    }
    test::await(productRepository->syncProducts());
    test::await(customerRepository->syncCustomers());
    settle();

    for (const char* collection : {"products", "customers"}) {
        SCOPED_TRACE(collection);
        const bool ofProducts = std::string(collection) == "products";
        const int gate = backend.holdRequests("GET", "page=2&");
        QCoro::Task<void> sync
            = [](CatalogueRepositoryTest& t, bool products) -> QCoro::Task<void> {
            if (products)
                co_await t.productRepository->syncProducts();
            else
                co_await t.customerRepository->syncCustomers();
        }(*this, ofProducts);
        ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
        ASSERT_EQ(localCount(collection), 250) << "page 1 lies beside the copy";
        const QByteArray atTheKill = databaseFile();
        backend.openGate(gate);
        test::await(std::move(sync));
        settle();

        restartOfflineWith(atTheKill);
        EXPECT_EQ(localCount(collection), 150);
        EXPECT_EQ(heldTwice(collection), 0);
        // What the lists show offline: 150 in all.
        if (ofProducts)
            EXPECT_EQ(test::await(productRepository->getProductsLocal({})).localCount, 150);
        else
            EXPECT_EQ(test::await(customerRepository->getCustomersLocal({})).localCount, 150);
        connect(backend.baseUrl());
    }
}

// A list whose pages hold fewer records than it counts is read again; while it stays short,
// the old copy is kept and the sync fails as an answer that cannot be believed.
TEST_F(CatalogueRepositoryTest, AListShortOfItsCountIsReadAgainAndNeverReplacesTheCopy)
{
    for (int i = 0; i < 150; ++i)
        backend.add(storeId, "products", serverProduct("s" + std::to_string(i), "2026-01-01"));
    test::await(productRepository->syncProducts());
    settle();
    ASSERT_EQ(localCount("products"), 150);

    test::Failure shortOnce;
    shortOnce.kind = test::Failure::Kind::ShortPages;
    shortOnce.pathContains = "/api/products";
    shortOnce.times = 1;
    backend.setFailure(shortOnce);
    const ProductsResponse healed = test::await(productRepository->syncProducts());
    settle();
    EXPECT_EQ(healed.localCount, 150);
    EXPECT_EQ(localCount("products"), 150);
    EXPECT_EQ(heldTwice("products"), 0);

    test::Failure alwaysShort = shortOnce;
    alwaysShort.times = -1;
    backend.setFailure(alwaysShort);
    EXPECT_THROW(test::await(productRepository->syncProducts()), MalformedAnswerError);
    backend.clearFailure();
    settle();
    EXPECT_EQ(localCount("products"), 150);
    EXPECT_EQ(heldTwice("products"), 0);
}

// A price no price field takes, on either page of the list, refuses the download: the copy
// stays as it was. A price at the bound is stored.
TEST_F(CatalogueRepositoryTest, APricePastWhatAPriceFieldTakesRefusesTheDownload)
{
    struct Case {
        const char* name;
        size_t index;
        Json price;
        Json variantPrice;
        bool stored;
    };
    const Case cases[] = {
        {"1e308 on one page", 10, 1e308, 1.0, false},
        {"-1e13 on the other page", 120, -1e13, 1.0, false},
        {"a variant's 1e308", 130, 1.0, 1e308, false},
        {"the largest price a field takes", 20, 999'999'999'999.0, 999'999'999'999.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clear(storeId, "products");
        for (int i = 0; i < 150; ++i)
            backend.add(
                storeId, "products", serverProduct("old" + std::to_string(i), "2026-01-01"));
        test::await(productRepository->syncProducts());
        settle();
        ASSERT_EQ(localCount("products"), 150);

        backend.clear(storeId, "products");
        for (size_t i = 0; i < 150; ++i) {
            Json product = serverProduct("new" + std::to_string(i), "2026-01-02");
            if (i == c.index) {
                product["price"] = c.price;
                product["variants"] = Json::array(
                    {Json {{"name", "Big"}, {"price", c.variantPrice}, {"is_sale", true}}});
            }
            backend.add(storeId, "products", product);
        }
        if (c.stored)
            test::await(productRepository->syncProducts());
        else
            EXPECT_THROW(test::await(productRepository->syncProducts()), json::JsonReadError);
        settle();

        EXPECT_EQ(localCount("products"), 150);
        EXPECT_EQ(heldTwice("products"), 0);
        const std::string kept = c.stored ? "new" : "old";
        const std::vector<DbRecord> held = test::await(database->collection("products").find());
        EXPECT_TRUE(std::all_of(held.begin(), held.end(), [&](const DbRecord& record) {
            return record.value.value("uuid", std::string()).starts_with(kept);
        }));
    }
}

// A record changed at the back end while the list is read moves onto its first page, already
// read, and no later page holds it: the list's start is read again and the record stored, and
// the count given is what the terminal holds.
TEST_F(CatalogueRepositoryTest, AFullSyncHoldsARecordThatMovedOntoAPageAlreadyRead)
{
    for (int i = 0; i < 121; ++i) {
        const std::string n = std::to_string(i);
        backend.add(storeId, "products", serverProduct("p" + n, "2026-01-01"));
        backend.add(storeId, "customers", Json {{"name", "C" + n}});
    }
    for (const char* collection : {"products", "customers"}) {
        SCOPED_TRACE(collection);
        const bool ofProducts = std::string(collection) == "products";
        const int gate = backend.holdRequests("GET", "page=2&");
        QCoro::Task<qint64> sync
            = [](CatalogueRepositoryTest& t, bool products) -> QCoro::Task<qint64> {
            if (products) {
                const ProductsResponse first = co_await t.productRepository->syncProducts();
                co_return first.localCount.value_or(-1);
            }
            const CustomersResponse first = co_await t.customerRepository->syncCustomers();
            co_return first.localCount.value_or(-1);
        }(*this, ofProducts);
        ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
        // The last of the list, on page 2, is edited: it goes first, onto page 1.
        const qint64 moved = backend.records(storeId, collection).back()["id"].get<qint64>();
        backend.edit(storeId, collection, moved, Json {{"name", "Edited"}});
        backend.openGate(gate);

        const qint64 told = test::await(std::move(sync));
        settle();

        EXPECT_EQ(told, 121);
        EXPECT_EQ(localCount(collection), 121);
        const std::vector<DbRecord> edited
            = database->database().find(collection, {DbFilter::equals("id", Json(moved))});
        ASSERT_EQ(edited.size(), 1u);
        EXPECT_EQ(edited[0].value["name"], "Edited");
    }
}

// A text longer than any record holds (a megabyte) makes the page malformed: nothing of the
// download is stored, and the old copy stays.
TEST_F(CatalogueRepositoryTest, AFullSyncWithAnOverlongTextStoresNothing)
{
    test::await(products->insert(localProduct(QStringLiteral("kept"), QStringLiteral("Kept"))));
    test::await(
        products->update(Product::fromJson(Json {{"uuid", "kept"}, {"id", 9}, {"name", "Kept"}})));
    backend.add(storeId, "products", serverProduct("s1", "2026-01-01"));
    Json huge = serverProduct("s2", "2026-01-01");
    huge["description"] = std::string(json::maxAnswerTextBytes + 1, 'd');
    backend.add(storeId, "products", huge);

    EXPECT_THROW(test::await(productRepository->syncProducts()), json::JsonReadError);
    settle();
    EXPECT_EQ(localCount("products"), 1) << "the old copy";
}

// A product of a great many members (names the program does not know) is read and stored like
// any other: reading it in place no longer compares each member with every earlier one, which
// held the download for half a minute at this size.
TEST_F(CatalogueRepositoryTest, AFullSyncStoresAProductOfSixtyThousandMembers)
{
    Json wide = serverProduct("wide", "2026-01-01");
    wide["name"] = "Wide";
    // Appended to the object's list of members as they are: each name is new, and the object's
    // own insertion would look through every earlier name first.
    auto& members = static_cast<Json::object_t::Container&>(wide.get_ref<Json::object_t&>());
    for (int i = 0; i < 60000; ++i)
        members.emplace_back("extra_" + std::to_string(i), i);
    backend.add(storeId, "products", wide);
    backend.add(storeId, "products", serverProduct("s1", "2026-01-01"));

    test::await(productRepository->syncProducts());
    settle();

    EXPECT_EQ(localCount("products"), 2);
    const std::vector<DbRecord> stored
        = database->database().find("products", {DbFilter::equals("uuid", std::string("wide"))});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].value["name"], "Wide");
    EXPECT_FALSE(stored[0].value.contains("extra_0"));
}

// A record created at the back end between two requests moves the others a place on: the
// next page begins with the last record of the page before, which is stored once.
TEST_F(CatalogueRepositoryTest, AFullSyncStoresARecordOnceWhenTheListMovedBetweenPages)
{
    for (int i = 0; i < 250; ++i)
        backend.add(storeId, "customers", Json {{"name", "C" + std::to_string(i)}});
    backend.setFailure(
        {.kind = test::Failure::Kind::ShiftedPages, .pathContains = "/api/customers"});

    test::await(customerRepository->syncCustomers());
    backend.clearFailure();
    settle();

    const auto kept = test::await(customers->getAllSortedByFilter({}));
    std::set<qint64> ids;
    for (const auto& customer : kept) {
        ASSERT_TRUE(customer->id);
        ids.insert(*customer->id);
    }
    EXPECT_EQ(kept.size(), 250u);
    EXPECT_EQ(ids.size(), 250u);
}

// Every page, the first (read into records) and the later ones (stored from the answer's
// texts), keeps each record as the text the record read from the answer writes.
TEST_F(CatalogueRepositoryTest, FullSyncStoresEveryRecordAsTheTextItsRecordWrites)
{
    for (int i = 0; i < 150; ++i) {
        const std::string n = std::to_string(i);
        Json line = {{"id", i}, {"ingredient_name", "Milk \"full\""}, {"quantity", "0.5"},
            {"ingredient", {{"id", 3}, {"name", "牛奶"}}}};
        const Json variant
            = {{"id", i * 10}, {"name", "ធំ"}, {"price", i % 2 ? Json(2) : Json("2.50")},
                {"is_sale", "true"}, {"product_ingredients", Json::array({line})}};
        backend.add(storeId, "products",
            {{"name", "Product " + n + " \"ខ្មែរ\"\t"}, {"uuid", "p" + n}, {"status", "1"},
                {"price", i * 0.1}, {"image", i % 2 ? Json {{"url", "x"}} : Json("a.png")},
                {"category", {{"id", 2}, {"name", "Tea"}}}, {"variants", Json::array({variant})}});
        backend.add(storeId, "customers",
            {{"name", "Customer " + n + " 客户"}, {"uuid", "c" + n}, {"status", "2"},
                {"created_at", "2024-05-01T10:00:00.000000Z"},
                {"updated_at", i % 2 ? "2024-05-02 11:30:00" : "later"}});
    }

    test::await(productRepository->syncProducts());
    test::await(customerRepository->syncCustomers());
    settle();

    QFile file(database->database().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string lines = file.readAll().toStdString();
    const auto expectStoredAsWritten = [&](const std::vector<Json>& answers, auto read) {
        ASSERT_EQ(answers.size(), 150u);
        for (const Json& answer : answers) {
            const std::string text = json::writtenObject(read(answer)).text;
            EXPECT_NE(lines.find("\"value\":" + text + "}\n"), std::string::npos) << text;
        }
    };
    expectStoredAsWritten(backend.records(storeId, "products"),
        [](const Json& answer) { return Product::fromJson(answer); });
    expectStoredAsWritten(backend.records(storeId, "customers"),
        [](const Json& answer) { return Customer::fromJson(answer); });
    EXPECT_EQ(localCount("products"), 150);
    EXPECT_EQ(localCount("customers"), 150);
}

#ifdef __linux__
// The disk fills up within the first page (stored from its records) or within a later one
// (stored from the answer's texts): the parameter is how many records the file has room for
// (about; 0 for a few only).
class DiskFullDownloadTest : public CatalogueRepositoryTest,
                             public ::testing::WithParamInterface<int> { };

TEST_P(DiskFullDownloadTest, ADownloadThatCannotBeStoredFailsOnceWithTheDiskFull)
{
    for (int i = 0; i < 250; ++i)
        backend.add(storeId, "customers", Json {{"name", "C" + std::to_string(i)}});
    const int roomFor = GetParam();
    qint64 room = QFileInfo(database->database().filePath()).size() + 4000;
    const std::vector<Json> answers = backend.records(storeId, "customers");
    for (int i = 0; i < roomFor; ++i) {
        // A record's line: {"key":k,"store":"customers","value":<its text>}
        room
            += qint64(json::writtenObject(Customer::fromJson(answers[size_t(i)])).text.size()) + 36;
    }
    // A full disk has no room for the rewrite of the file that would leave the stored records
    // out either (the limit below is per file): they cannot be taken back.
    ASSERT_TRUE(QFileInfo(database->database().filePath())
                    .dir()
                    .mkdir(QString::fromLatin1(LocalDatabase::tempFileName)));
    int detachedErrors = 0;
    setDetachedErrorHandler([&](std::exception_ptr) { ++detachedErrors; });
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit lowered = before;
    lowered.rlim_cur = rlim_t(room);
    setrlimit(RLIMIT_FSIZE, &lowered);

    std::exception_ptr failure;
    try {
        test::await(customerRepository->syncCustomers());
    } catch (...) {
        failure = std::current_exception();
    }
    settle();
    setrlimit(RLIMIT_FSIZE, &before);
    setDetachedErrorHandler({});

    ASSERT_TRUE(failure) << "a download that was not stored is no success";
    EXPECT_EQ(failureKey(failure), QStringLiteral("local_storage_full"));
    const qint64 kept = localCount("customers");
    const qint64 fullPages = roomFor / 100;
    EXPECT_GT(kept, fullPages * 100);
    EXPECT_LT(kept, (fullPages + 1) * 100);
    try {
        std::rethrow_exception(failure);
    } catch (const LocalDatabaseError& error) {
        EXPECT_EQ(error.kind(), LocalDatabaseError::Kind::DiskFull);
        EXPECT_NE(
            std::string(error.what()).find("Only " + std::to_string(kept) + " "), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(detachedErrors, 0) << "one failure for the caller, no report per record";
    EXPECT_EQ(backend.requests().size(), size_t(fullPages + 1))
        << "no further page once the disk is full";
    const auto stored = test::await(customers->getAllSortedByFilter({}));
    for (const auto& customer : stored)
        EXPECT_TRUE(customer->name) << "each record kept whole";
}

INSTANTIATE_TEST_SUITE_P(FirstOrLaterPage, DiskFullDownloadTest, ::testing::Values(0, 150));
#endif

TEST_F(CatalogueRepositoryTest, RecordsChangedOfflineAreMarkedAndPushedBeforeAnyDownload)
{
    for (int i = 0; i < 3; ++i)
        backend.add(storeId, "products", serverProduct("s" + std::to_string(i), "2026-01-01"));
    goOffline();
    Product made = localProduct(QStringLiteral("made-offline"), QStringLiteral("Iced coffee"));
    made.syncType = QStringLiteral("create");
    const Product kept = test::await(productRepository->insert(made));
    EXPECT_FALSE(kept.id);
    const auto unsynced = test::await(products->getTempProductsFromDb());
    ASSERT_EQ(unsynced.size(), 1u);
    EXPECT_EQ(unsynced[0]->syncType, QStringLiteral("create"));
    EXPECT_TRUE(test::await(storeRepository->hasUnsyncData()));

    connect(backend.baseUrl());
    const ProductsResponse first = test::await(productRepository->syncProducts());
    settle();

    const auto lines = requestLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("POST /api/products/send-temp", 0), 0u);
    EXPECT_EQ(lines[1].rfind("GET /api/products", 0), 0u);
    EXPECT_EQ(first.meta->total, 4) << "the pushed product is on the server now";
    EXPECT_EQ(localCount("products"), 4);
    EXPECT_FALSE(test::await(storeRepository->hasUnsyncData()));
}

TEST_F(CatalogueRepositoryTest, RefusedPushStopsTheSyncAndKeepsTheLocalCopy)
{
    backend.add(storeId, "products", serverProduct("s1", "2026-01-01"));
    Product changed = localProduct(QStringLiteral("refused"), QStringLiteral("Tea"));
    changed.syncType = QStringLiteral("update");
    test::await(products->insert(changed));
    backend.refuseUploads({"refused"});

    const ProductsResponse answer = test::await(productRepository->syncProducts());
    settle();

    EXPECT_FALSE(answer.data);
    EXPECT_FALSE(answer.meta);
    EXPECT_EQ(localCount("products"), 1);
    EXPECT_EQ(test::await(products->getTempProductsFromDb()).size(), 1u);
}

TEST_F(CatalogueRepositoryTest, PushSettlesAcceptedRecordsAndDropsDeletedOnes)
{
    Customer fresh = localCustomer(QStringLiteral("new"), QStringLiteral("Dara"));
    fresh.syncType = QStringLiteral("create");
    test::await(customers->insert(fresh));
    const qint64 serverId
        = backend.add(storeId, "customers", Json {{"name", "Gone"}, {"uuid", "gone"}});
    Customer gone = localCustomer(QStringLiteral("gone"), QStringLiteral("Gone"));
    gone.id = serverId;
    test::await(customers->insert(gone));
    goOffline();
    EXPECT_TRUE(test::await(customerRepository->remove(gone)));
    settle();
    GetCustomersParams all;
    EXPECT_EQ(test::await(customerRepository->getCustomersLocal(all)).localCount, 1)
        << "marked for deletion: hidden from the list";

    connect(backend.baseUrl());
    const auto answer = test::await(customerRepository->sendTempCustomers());

    ASSERT_TRUE(answer.successes);
    EXPECT_EQ(answer.successes->size(), 2u);
    EXPECT_EQ(localCount("customers"), 1);
    const auto left = test::await(customers->getAllSortedByFilter({}));
    EXPECT_TRUE(left.front()->id) << "the accepted customer carries its server id";
    EXPECT_FALSE(left.front()->syncType);
}

TEST_F(CatalogueRepositoryTest, OverlappingPushesSendEachProductOnce)
{
    Product made = localProduct(QStringLiteral("once"), QStringLiteral("Tea"));
    made.syncType = QStringLiteral("create");
    test::await(products->insert(made));

    auto first = productRepository->sendTempProducts();
    auto second = productRepository->sendTempProducts();
    test::await(std::move(first));
    test::await(std::move(second));

    int posts = 0;
    for (const auto& request : backend.requests())
        posts += request.path == "/api/products/send-temp";
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(backend.records(storeId, "products").size(), 1u);
}

TEST_F(CatalogueRepositoryTest, FailedPushFailsThePageRequestBeforeItIsSent)
{
    Product made = localProduct(QStringLiteral("x"), QStringLiteral("Tea"));
    made.syncType = QStringLiteral("create");
    test::await(products->insert(made));
    test::Failure broken;
    broken.kind = test::Failure::Kind::ServerError;
    backend.setFailure(broken);

    test::failureOf(productRepository->getProducts({}));

    EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(CatalogueRepositoryTest, ProductSearchIgnoresCaseAndCustomerSearchDoesNot)
{
    test::await(products->insert(localProduct(QStringLiteral("a"), QStringLiteral("green tea"))));
    test::await(products->insert(localProduct(
        QStringLiteral("b"), QStringLiteral("Latte"), QStringLiteral("with TEA foam"))));
    test::await(products->insert(localProduct(QStringLiteral("c"), QStringLiteral("Water"))));
    Product deleted = localProduct(QStringLiteral("d"), QStringLiteral("tea bag"));
    deleted.syncType = QStringLiteral("delete");
    test::await(products->insert(deleted));
    test::await(customers->insert(localCustomer(QStringLiteral("k"), QStringLiteral("tea lover"))));

    GetProductsParams productSearch;
    productSearch.search = QStringLiteral("TEA");
    const auto found = test::await(productRepository->getProductsLocal(productSearch));
    EXPECT_EQ(found.localCount, 2) << "name or description, any case; deleted ones hidden";

    GetCustomersParams customerSearch;
    customerSearch.search = QStringLiteral("TEA");
    EXPECT_FALSE(test::await(customerRepository->getCustomersLocal(customerSearch)).data);
    customerSearch.search = QStringLiteral("tea");
    EXPECT_EQ(test::await(customerRepository->getCustomersLocal(customerSearch)).localCount, 1);
    customerSearch.search = QStringLiteral("k");
    EXPECT_EQ(test::await(customerRepository->getCustomersLocal(customerSearch)).localCount, 1)
        << "the uuid matches too";
}

// The rules of the local searches in a shop that writes in several scripts: a product by its
// uuid or barcode, or by its name and description joined by a blank in any case; a customer by
// its uuid, or by name, e-mail and phone joined by blanks exactly as typed. A text may span two
// members; an edit is found at once by its new text and no longer by its old one.
TEST_F(CatalogueRepositoryTest, LocalSearchesMatchTextsInAnyScriptAcrossMembers)
{
    Product tea = localProduct(
        QStringLiteral("p1"), QStringLiteral("Green Tea"), QStringLiteral("hot drink"));
    tea.barcode = QStringLiteral("885001");
    test::await(products->insert(tea));
    test::await(products->insert(
        localProduct(QStringLiteral("p2"), QStringLiteral("\u1780\u17B6\u17A0\u17D2\u179C\u17C1"),
            QStringLiteral("\u1791\u17B9\u1780\u178A\u17C4\u17C7\u1782\u17C4"))));
    test::await(products->insert(localProduct(
        QStringLiteral("p3"), QStringLiteral("\u7EFF\u8336"), QStringLiteral("\u70ED\u996E"))));
    Customer dara = localCustomer(QStringLiteral("c1"), QStringLiteral("Sok Dara"));
    dara.email = QStringLiteral("dara@example.test");
    dara.phone = QStringLiteral("012 345 678");
    test::await(customers->insert(dara));
    Customer fang = localCustomer(QStringLiteral("c2"), QStringLiteral("\u738B\u82B3"));
    fang.phone = QStringLiteral("099");
    test::await(customers->insert(fang));

    const auto productUuids = [&](const QString& search) {
        GetProductsParams params;
        params.search = search;
        QStringList uuids;
        const auto page = test::await(productRepository->getProductsLocal(params));
        for (const auto& product : page.data.value_or(std::vector<std::shared_ptr<Product>> {}))
            uuids << product->uuid.value_or(QString());
        EXPECT_EQ(page.localCount.value_or(0), uuids.size()) << search.toStdString();
        return uuids.join(QLatin1Char(','));
    };
    const auto customerUuids = [&](const QString& search) {
        GetCustomersParams params;
        params.search = search;
        QStringList uuids;
        const auto page = test::await(customerRepository->getCustomersLocal(params));
        for (const auto& customer : page.data.value_or(std::vector<std::shared_ptr<Customer>> {}))
            uuids << customer->uuid.value_or(QString());
        return uuids.join(QLatin1Char(','));
    };
    const std::vector<std::pair<const char*, const char*>> productCases = {
        {"tea", "p1"},
        {"TEA HOT", "p1"},
        {"a hot drink", "p1"},
        {"885001", "p1"},
        {"88500", ""},
        {"p2", "p2"},
        {"\u1791\u17B9\u1780", "p2"},
        {"\u179C\u17C1 \u1791", "p2"},
        {"\u8336 \u70ED", "p3"},
        {"\u8336\u70ED", ""},
        {" ", "p1,p2,p3"},
    };
    for (const auto& [search, expected] : productCases)
        EXPECT_EQ(productUuids(QString::fromUtf8(search)), QString::fromUtf8(expected)) << search;
    const std::vector<std::pair<const char*, const char*>> customerCases = {
        {"Dara", "c1"},
        {"dara", "c1"},
        {"DARA", ""},
        {"Dara dara@", "c1"},
        {"test 012", "c1"},
        {"345 678", "c1"},
        {"\u82B3", "c2"},
        {"\u82B3  099", "c2"},
        {"c2", "c2"},
    };
    for (const auto& [search, expected] : customerCases)
        EXPECT_EQ(customerUuids(QString::fromUtf8(search)), QString::fromUtf8(expected)) << search;

    tea.name = QStringLiteral("Jasmine");
    test::await(products->update(tea));
    EXPECT_EQ(productUuids(QStringLiteral("tea")), QString());
    EXPECT_EQ(productUuids(QStringLiteral("JASMINE hot")), QStringLiteral("p1"));
}

TEST_F(CatalogueRepositoryTest, LocalProductsArePagedByFiftyWithCategoryAndStatusFilters)
{
    for (int i = 0; i < 120; ++i) {
        Product product = localProduct(QString::number(i), QStringLiteral("Item"));
        product.categoryId = 7;
        test::await(products->insert(product));
    }
    Product other = localProduct(QStringLiteral("other"), QStringLiteral("Item"));
    other.categoryId = 8;
    test::await(products->insert(other));

    GetProductsParams params;
    params.categoryId = 7;
    params.status = 1;
    params.page = 3;
    const auto page = test::await(productRepository->getProductsLocal(params));
    EXPECT_EQ(page.localCount, 120);
    ASSERT_TRUE(page.data);
    EXPECT_EQ(page.data->size(), 20u);
    params.status = 0;
    EXPECT_FALSE(test::await(productRepository->getProductsLocal(params)).meta);
}

TEST_F(CatalogueRepositoryTest, BarcodeLookUpFindsVariantsAndFailsClearly)
{
    Product product = Product::fromJson(Json {{"uuid", "v"}, {"name", "Shirt"}, {"barcode", "111"},
        {"variants", Json::array({Json {{"name", "L"}, {"barcode", "222"}}})}});
    test::await(products->insert(product));

    EXPECT_EQ(test::await(productRepository->findProductByBarcode(QStringLiteral("222"))).uuid,
        QStringLiteral("v"));
    EXPECT_EQ(test::await(productRepository->findProductByBarcode(QStringLiteral("111"))).uuid,
        QStringLiteral("v"));
    try {
        test::await(productRepository->findProductByBarcode(QStringLiteral("333")));
        ADD_FAILURE() << "an unknown code was found";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Product not found");
    }
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(CatalogueRepositoryTest, OfflineDeleteOfANeverPushedProductRemovesIt)
{
    Product made = localProduct(QStringLiteral("local"), QStringLiteral("Tea"));
    made.barcode = QStringLiteral("9");
    test::await(products->insert(made));
    Product server = localProduct(QStringLiteral("server"), QStringLiteral("Coffee"));
    server.id = 4;
    server.barcode = QStringLiteral("8");
    test::await(products->insert(server));
    goOffline();

    EXPECT_TRUE(test::await(productRepository->remove(made)));
    EXPECT_TRUE(test::await(productRepository->remove(server)));
    settle();

    EXPECT_EQ(localCount("products"), 1);
    EXPECT_EQ(test::await(productRepository->findProductByBarcode(QStringLiteral("8"))).syncType,
        QStringLiteral("delete"))
        << "kept for the push, still found by its barcode";
}

// A product made while the back end is out of reach comes back as the terminal keeps it:
// what the form left out reads as a later read of the kept copy gives it (a sale that takes the
// product sends those values, as it does for a product read from the list).
TEST_F(CatalogueRepositoryTest, AProductMadeOfflineComesBackAsItIsKept)
{
    goOffline();
    Product typed = localProduct(QStringLiteral("typed"), QStringLiteral("Tea"));
    typed.barcode = QStringLiteral("77");
    const Product made = test::await(productRepository->insert(typed));
    const Product read = test::await(productRepository->findProductByBarcode(QStringLiteral("77")));
    EXPECT_EQ(made.type, 1);
    EXPECT_EQ(made.cost, 0.0);
    EXPECT_EQ(made.toJson().dump(), read.toJson().dump());
}

} // namespace
