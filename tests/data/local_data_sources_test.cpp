/*
 * Exercises the local data sources against a database opened in a fresh temporary directory. Each
 * test builds data sources over the fixture's client, waits on every asynchronous call with
 * test::await, and checks the returned results, counts, keys and ordering. Some tests also read
 * the database file's raw bytes to see what a call wrote. Records are built from JSON text with
 * record, and texts flattens one optional string field so whole lists compare in one expectation.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "core/local_db/local_database_client.h"
#include "data/local/category_data_source.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/printer_data_source.h"
#include "data/local/product_data_source.h"
#include "data/local/store_data_source.h"
#include "data/local/table_data_source.h"
#include "domain/entities/table_model.h"
#include "support/await.h"

namespace {

using test::await;

class LocalDataSourcesTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so m_dir exists and its path is valid before
    // provideDatabase runs. On teardown the client is destroyed before the directory is removed.
    LocalDataSourcesTest() : m_client(await(LocalDatabaseClient::provideDatabase(m_dir.path()))) { }

    QByteArray fileBytes() const
    {
        QFile file(m_client->database().filePath());
        // An unreadable file yields empty bytes. Tests compare successive snapshots to see whether
        // a call wrote anything at all.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    // Held by pointer so a test can close the database with reset and open the same directory
    // again.
    std::unique_ptr<LocalDatabaseClient> m_client;
};

template <class Record> Record record(std::string_view text)
{
    // fromJson receives the parsed value. Fields absent from the text stay unset, which several
    // tests rely on.
    return Record::fromJson(json::parse(text));
}

template <class Record>
std::vector<std::string> texts(
    const std::vector<std::shared_ptr<Record>>& rs, std::optional<QString> Record::*field)
{
    std::vector<std::string> out;
    for (const auto& r : rs)
        out.push_back(((*r).*field).value_or(QStringLiteral("-")).toStdString());
    return out;
}

TEST_F(LocalDataSourcesTest, InsertOrUpdateSkipsUnchangedRecordsAndAppendsOneLinePerChange)
{
    CustomerDataSource customers(*m_client);
    // The back end's time stamp form; the stored copy holds it in display form.
    auto customer = record<Customer>(
        R"({"id":7,"name":"Dara","uuid":"c-1","updated_at":"2024-05-01T10:00:00.000000Z"})");
    // Calling again with an identical record must neither report a change nor touch the file.
    EXPECT_EQ(await(customers.insertOrUpdate(customer)), InsertOrUpdateResult::Insert);

    const QByteArray afterInsert = fileBytes();
    // The back end's 2024-05-01 is stored as day/month/year, hence "01/05/2024".
    EXPECT_TRUE(afterInsert.contains(R"("updated_at":"01/05/2024 )")); // written for display
    EXPECT_EQ(await(customers.insertOrUpdate(customer)), InsertOrUpdateResult::NoAction);
    // Byte equality proves the NoAction call wrote nothing.
    EXPECT_EQ(fileBytes(), afterInsert);

    customer.updatedAt = QStringLiteral("2024-05-02 09:00:00");
    customer.name = QStringLiteral("Dara S.");
    EXPECT_EQ(await(customers.insertOrUpdate(customer)), InsertOrUpdateResult::Update);
    // Only the bytes after the earlier snapshot are kept. A single newline means the update
    // appended exactly one line, keyed 1 in the customers store, rather than rewriting the file.
    const QByteArray appended = fileBytes().mid(afterInsert.size());
    EXPECT_EQ(appended.count('\n'), 1);
    EXPECT_TRUE(
        appended.startsWith(R"({"key":1,"store":"customers","value":{"id":7,"name":"Dara S.")"));

    // Categories and tables are found by id.
    CategoryDataSource categories(*m_client);
    // An empty store gives no data at all rather than an empty list.
    EXPECT_FALSE(await(categories.getCategoriesFromDb()).data);
    auto category = record<Category>(R"({"id":3,"name":"Drinks","updated_at":"a"})");
    EXPECT_EQ(await(categories.insertOrUpdate(category)), InsertOrUpdateResult::Insert);
    EXPECT_EQ(await(categories.insertOrUpdate(category)), InsertOrUpdateResult::NoAction);
    // A changed updatedAt alone is enough to count as an Update.
    category.updatedAt = QStringLiteral("b");
    EXPECT_EQ(await(categories.insertOrUpdate(category)), InsertOrUpdateResult::Update);
    EXPECT_EQ(await(categories.insertOrUpdate(record<Category>(R"({"id":4})"))),
        InsertOrUpdateResult::Insert);
    const auto stored = await(categories.getCategoriesFromDb()).data;
    ASSERT_TRUE(stored);
    EXPECT_EQ(texts(*stored, &Category::updatedAt), (std::vector<std::string> {"b", "-"}));

    TableDataSource tables(*m_client);
    // Updating or removing an id that is not stored reports 0 records affected.
    EXPECT_EQ(await(tables.update(record<TableModel>(R"({"id":9})"))), 0);
    EXPECT_EQ(await(tables.remove(record<TableModel>(R"({"id":9})"))), 0);
    EXPECT_EQ(await(tables.insertOrUpdate(record<TableModel>(R"({"id":9,"name":"T9"})"))),
        InsertOrUpdateResult::Insert);
    EXPECT_EQ(await(tables.getTablesFromDb()).data->size(), 1u);
    EXPECT_EQ(await(tables.remove(record<TableModel>(R"({"id":9})"))), 1);
    // Removing the only table returns the read to "no data".
    EXPECT_FALSE(await(tables.getTablesFromDb()).data);
}

TEST_F(LocalDataSourcesTest, ProductPagesHoldFiftyRecordsUnsyncedFirstThenNewest)
{
    ProductDataSource products(*m_client);
    // The minute is i % 60, so products 59 and 119 tie at 10:59. created_at is zero-padded to
    // three digits so that string order follows i, and it breaks the tie with 119 first.
    for (int i = 1; i <= 120; ++i) {
        Product p;
        p.id = i;
        p.uuid = QStringLiteral("p-%1").arg(i);
        p.name = QStringLiteral("Product %1").arg(i);
        p.updatedAt = QStringLiteral("2024-05-01 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'));
        p.createdAt = QStringLiteral("2024-04-01 %1").arg(i, 3, 10, QLatin1Char('0'));
        if (i == 5)
            p.syncType = QStringLiteral("create");
        if (i == 6)
            p.syncType = QStringLiteral("update");
        if (i == 7)
            p.syncType = QStringLiteral("delete");
        await(products.insert(p));
    }
    // With 120 records and 50 per page, lastPage is 3 and the next link names page 2.
    const ProductsResponse first = await(products.filterWithPaginate({}, 1));
    ASSERT_TRUE(first.data && first.meta);
    EXPECT_EQ(first.data->size(), 50u);
    EXPECT_EQ(first.localCount, 120);
    EXPECT_EQ(first.meta->total, 120);
    EXPECT_EQ(first.meta->lastPage, 3);
    EXPECT_EQ(first.links->next, QStringLiteral("2"));
    // "update", "delete", "create", then by "updated_at" (10:59 of 59 and 119), then created_at.
    EXPECT_EQ(texts(std::vector(first.data->begin(), first.data->begin() + 5), &Product::uuid),
        (std::vector<std::string> {"p-6", "p-7", "p-5", "p-119", "p-59"}));

    EXPECT_EQ(await(products.filterWithPaginate({}, 2)).data->size(), 50u);
    // The last page holds the remainder: 120 - 100 = 20.
    EXPECT_EQ(await(products.filterWithPaginate({}, 3)).data->size(), 20u);
    // A page past the end has no data, yet meta still reports the total.
    const ProductsResponse beyond = await(products.filterWithPaginate({}, 4));
    EXPECT_FALSE(beyond.data);
    ASSERT_TRUE(beyond.meta);
    EXPECT_EQ(beyond.meta->total, 120);

    const ProductsResponse none
        = await(products.filterWithPaginate({DbFilter::equals("name", "nothing")}, 1));
    // A filter that matches nothing leaves every part of the response empty, localCount included.
    EXPECT_FALSE(none.data || none.meta || none.links || none.localCount);

    const auto filtered = await(products.filterWithPaginate(
        {DbFilter::notEquals("sync_type", "delete"), DbFilter::equals("uuid", "p-7")}, 1));
    EXPECT_FALSE(filtered.data);
}

TEST_F(LocalDataSourcesTest, UnsyncedCustomersAndProductsAreThoseMadeOrChangedHere)
{
    CustomerDataSource customers(*m_client);
    // "synced" has an id and no sync type, so it is left out. The entry with no uuid is also
    // absent from the result, since no "-" appears.
    for (const char* value : {
             R"({"id":1,"uuid":"synced","updated_at":"2024-05-01 10:00:00"})",
             R"({"id":2,"uuid":"changed","sync_type":"update","updated_at":"2024-05-03 10:00:00"})",
             R"({"uuid":"new","updated_at":"2024-05-02 10:00:00"})",
             R"({"id":3,"uuid":"gone","sync_type":"delete","updated_at":"2024-05-04 10:00:00"})",
             R"({"name":"no uuid"})",
         })
        await(customers.insert(record<Customer>(value)));
    // The expected order follows updated_at, newest first: 05-04, 05-03, then 05-02.
    EXPECT_EQ(texts(await(customers.getTempCustomersFromDb()), &Customer::uuid),
        (std::vector<std::string> {"gone", "changed", "new"}));

    ProductDataSource products(*m_client);
    // Only the product without an id counts as unsynced.
    await(products.insert(record<Product>(R"({"id":1,"uuid":"a"})")));
    await(products.insert(record<Product>(R"({"uuid":"b"})")));
    EXPECT_EQ(texts(await(products.getTempProductsFromDb()), &Product::uuid),
        std::vector<std::string> {"b"});
}

TEST_F(LocalDataSourcesTest, TempOrdersAreTheFiftyNewestNotFullyKnownToTheBackEnd)
{
    OrderDataSource orders(*m_client);
    // These orders have no id, and their created_at minutes run from 00 to 59, matching i - 1.
    for (int i = 1; i <= 60; ++i) {
        Order o;
        o.uuid = QStringLiteral("o-%1").arg(i);
        o.createdAt = QStringLiteral("2024-05-01 10:%1:00").arg(i - 1, 2, 10, QLatin1Char('0'));
        o.status = OrderStatus::completed;
        await(orders.insert(o));
    }
    // One of its payments lacks an id, so this order still counts as temporary. "known" has every
    // payment id and is excluded.
    await(orders.insert(record<Order>(
        R"({"id":90,"uuid":"paid-later","created_at":"2024-06-01 00:00:00","payments":[{"id":1},{"amount":2.0}]})")));
    await(orders.insert(record<Order>(
        R"({"id":91,"uuid":"known","created_at":"2024-06-02 00:00:00","payments":[{"id":2}]})")));

    const auto temp = await(orders.getTempOrdersFromDb());
    // That leaves 61 candidates, capped at 50: paid-later, the newest, then o-60 down to o-12 (49
    // orders).
    ASSERT_EQ(temp.size(), 50u);
    EXPECT_EQ(temp.front()->uuid, QStringLiteral("paid-later"));
    EXPECT_EQ(temp[1]->uuid, QStringLiteral("o-60"));
    EXPECT_EQ(temp.back()->uuid, QStringLiteral("o-12"));

    EXPECT_TRUE(await(orders.getTempOrdersFromDb({DbFilter::equals("status", "A")})).size() == 50u);
    // Completed orders are matched by their stored letter "A". No order here is stored as "P".
    EXPECT_TRUE(await(orders.getTempOrdersFromDb({DbFilter::equals("status", "P")})).empty());

    // insertOrUpdate gives the new key, then the number of orders changed.
    Order known = *await(orders.getByUUID(QStringLiteral("known")));
    EXPECT_EQ(await(orders.insertOrUpdate(known)), 1);
    // 62 orders are already stored, so the new order gets key 63.
    EXPECT_EQ(await(orders.insertOrUpdate(record<Order>(R"({"uuid":"fresh"})"))), 63);
    // An unknown uuid gives an empty result.
    EXPECT_FALSE(await(orders.getByUUID(QStringLiteral("missing"))));
    EXPECT_EQ(await(orders.remove(known)), 1);
}

TEST_F(LocalDataSourcesTest, UnsentOrdersKeepTheirStatusThroughTheFile)
{
    // Every status, and a letter this version does not know, as the file holds it and as it
    // reads back once the database is opened again.
    const std::vector<std::pair<std::optional<OrderStatus>, const char*>> statuses {
        {OrderStatus::pending, "P"},
        {OrderStatus::cooking, "K"},
        {OrderStatus::billed, "B"},
        {OrderStatus::completed, "A"},
        {OrderStatus::cancelled, "C"},
        {std::nullopt, "X"},
    };
    {
        // The inner scope ends this data source before the client is reset.
        OrderDataSource orders(*m_client);
        for (const auto& [status, letter] : statuses) {
            Order order = record<Order>(R"({"uuid":"u","created_at":"2024-05-01 10:00:00"})");
            // The uuid is set to the status letter so each order can be told apart after
            // reopening.
            order.uuid = QString::fromLatin1(letter);
            if (status)
                order.status = status;
            else
                order.unknownStatus = QString::fromLatin1(letter);
            await(orders.insert(order));
        }
    }
    const QByteArray file = fileBytes();
    // The first client is closed before the same directory is opened again, so the reads below
    // come from the file.
    m_client.reset();
    m_client = await(LocalDatabaseClient::provideDatabase(m_dir.path()));
    OrderDataSource orders(*m_client);
    for (const auto& [status, letter] : statuses) {
        SCOPED_TRACE(letter);
        EXPECT_TRUE(file.contains(QByteArray(R"("status":")") + letter + '"'));
        const auto kept = await(orders.getTempOrdersFromDb({DbFilter::equals("status", letter)}));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0]->uuid, QString::fromLatin1(letter));
        // The unknown letter reads back with no status, yet toJson still writes "X" back out.
        EXPECT_EQ(kept[0]->status, status);
        EXPECT_EQ(kept[0]->toJson()["status"], letter);
    }
}

TEST_F(LocalDataSourcesTest, PrintersTakeTheirRecordKeyAsId)
{
    PrinterDataSource printers(*m_client);
    EXPECT_TRUE(await(printers.getPrinters()).empty());
    // The returned key is 1 even though the JSON carries id 77.
    EXPECT_EQ(
        await(printers.insert(record<PrinterModel>(R"({"id":77,"uuid":"a","name":"Bar"})"))), 1);
    EXPECT_EQ(await(printers.insert(record<PrinterModel>(R"({"uuid":"b","name":"Kitchen"})"))), 2);
    auto listed = await(printers.getPrinters());
    ASSERT_EQ(listed.size(), 2u);
    // Listed printers take their record keys, 1 and 2, as ids, so update and remove below address
    // them by key.
    EXPECT_EQ(listed[0]->id, 1);
    EXPECT_EQ(listed[1]->id, 2);

    listed[1]->name = QStringLiteral("Kitchen 2");
    EXPECT_EQ(await(printers.update(*listed[1])), 1);
    EXPECT_EQ(await(printers.getPrinters())[1]->name, QStringLiteral("Kitchen 2"));
    EXPECT_EQ(await(printers.remove(*listed[0])), 1);
    EXPECT_EQ(await(printers.getPrinters()).size(), 1u);
}

TEST_F(LocalDataSourcesTest, StoresAreStampedWithTheTimeTheyWereStored)
{
    StoreDataSource stores(*m_client);
    EXPECT_FALSE(await(stores.getStoresFromDb()).data);
    // Set one second early because the stored stamp holds whole seconds only.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The given created_at of 2020 is replaced. Both stamps must fall between before and now.
    await(stores.insert(record<StoreModel>(R"({"id":5,"name":"Shop","created_at":"2020-01-01"})")));
    // The raw collection is read directly so the stored stamp strings can be parsed.
    const auto stored = await(m_client->collection("stores").find());
    ASSERT_EQ(stored.size(), 1u);
    for (const char* member : {"created_at", "updated_at"}) {
        const QDateTime at
            = QDateTime::fromString(json::toQString(stored[0].value[member].get<std::string>()),
                QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        EXPECT_TRUE(at.isValid() && at >= before && at <= QDateTime::currentDateTime()) << member;
    }
    const auto listed = await(stores.getStoresFromDb()).data;
    ASSERT_TRUE(listed);
    EXPECT_EQ((*listed)[0]->name, QStringLiteral("Shop"));
}

TEST_F(LocalDataSourcesTest, AStoredValueThatNoLongerReadsFailsTheRead)
{
    // Written straight to the collection, bypassing the data source, with a number where name
    // expects a string.
    await(m_client->collection("products")
              .add(json::parse(std::string_view(R"({"uuid":"x","name":5})"))));
    ProductDataSource products(*m_client);
    EXPECT_THROW(await(products.getAllSortedByFilter({})), json::JsonReadError);
    // insertOrUpdate also fails, because it reads the stored record with the same uuid before
    // comparing.
    EXPECT_THROW(
        await(products.insertOrUpdate(record<Product>(R"({"uuid":"x"})"))), json::JsonReadError);
}

} // namespace
