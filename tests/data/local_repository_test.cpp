/*
 * Tests of the local side of several repositories, run against the fixture's back end and
 * database: printers matched by id or by uuid, category syncs that replace or merge, clearing
 * local data, the check-in flag and the selected store. Each test seeds records through the
 * fixture's data sources or `backend.add`, calls the repository under test, then reads back
 * through repository getters or `localCount`. Calls are awaited with `test::await`, and `settle()`
 * comes between a call and the check of a flag or selection it changes.
 */
#include <gtest/gtest.h>

#include "domain/entities/table_model.h"
#include "repository_fixture.h"

namespace {

class LocalRepositoryTest : public test::RepositoryFixture { };

// Builds a printer with only a name and, if given, a uuid; by default the uuid stays empty, so
// tests can cover printers that have none.
PrinterModel printerNamed(const QString& name, std::optional<QString> uuid = std::nullopt)
{
    PrinterModel printer;
    printer.name = name;
    printer.uuid = std::move(uuid);
    return printer;
}

TEST_F(LocalRepositoryTest, PrinterWithoutUuidIsChangedAndRemovedAlone)
{
    // Two printers without a uuid and one with; the update and remove of the uuid-less one must
    // each touch one row, which the returned 1s and the two names left confirm.
    test::await(printerRepository->insert(printerNamed(QStringLiteral("Kitchen"))));
    const qint64 bar = test::await(printerRepository->insert(printerNamed(QStringLiteral("Bar"))));
    test::await(
        printerRepository->insert(printerNamed(QStringLiteral("Desk"), QStringLiteral("u"))));

    // The renamed copy carries only the id `bar` and no uuid, so the update and remove can reach
    // it by id alone.
    PrinterModel renamed = printerNamed(QStringLiteral("Bar 2"));
    renamed.id = bar;
    EXPECT_EQ(test::await(printerRepository->update(renamed)), 1);
    EXPECT_EQ(test::await(printerRepository->remove(renamed)), 1);

    // The expected order is insertion order: Kitchen first and Desk second, now that Bar is gone.
    const PrinterList left = test::await(printerRepository->getPrinters());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->name, QStringLiteral("Kitchen"));
    EXPECT_EQ(left[1]->name, QStringLiteral("Desk"));

    // This copy has no id, only the uuid `u`, so the rename of the second entry is expected to go
    // by uuid.
    PrinterModel desk = printerNamed(QStringLiteral("Front desk"), QStringLiteral("u"));
    EXPECT_EQ(test::await(printerRepository->update(desk)), 1);
    EXPECT_EQ(test::await(printerRepository->getPrinters())[1]->name, QStringLiteral("Front desk"));
}

TEST_F(LocalRepositoryTest, CategoriesAreReplacedWithSaveAndMergedOtherwise)
{
    // Three categories are on the back end and a local-only one with id 999 is not; a sync with
    // `true` must leave exactly the three server records, so the local-only one is dropped.
    for (const char* name : {"Drinks", "Food", "Snacks"})
        backend.add(storeId, "categories", Json {{"name", name}});
    test::await(categories->insert(Category::fromJson(Json {{"id", 999}, {"name", "Old"}})));

    test::await(categoryRepository->getCategories(true));
    const auto replaced = test::await(categoryRepository->getCategoriesLocal());
    ASSERT_TRUE(replaced.data);
    ASSERT_EQ(replaced.data->size(), 3u);
    EXPECT_EQ(replaced.data->front()->name, QStringLiteral("Drinks"));

    // The first is changed locally, the second is as the server has it: the merge stops there.
    const std::vector<Json> server = backend.records(storeId, "categories");
    Category stale = Category::fromJson(server[0]);
    // Both local copies get the same old timestamp; after a merge (`nullopt`), the first must
    // carry the server's `updatedAt` again while the third still reads `Kept`.
    stale.updatedAt = QStringLiteral("2000-01-01 00:00:00");
    test::await(categories->update(stale));
    Category third = Category::fromJson(server[2]);
    third.name = QStringLiteral("Kept");
    third.updatedAt = QStringLiteral("2000-01-01 00:00:00");
    test::await(categories->update(third));

    test::await(categoryRepository->getCategories(std::nullopt));
    const auto merged = test::await(categoryRepository->getCategoriesLocal());
    EXPECT_EQ((*merged.data)[0]->updatedAt, Category::fromJson(server[0]).updatedAt);
    EXPECT_EQ((*merged.data)[2]->name, QStringLiteral("Kept"));
}

TEST_F(LocalRepositoryTest, ClearingLocalDataDropsTablesAndKeepsPrintersAndStores)
{
    test::await(tables->insert(TableModel::fromJson(Json {{"id", 1}, {"name", "T1"}})));
    test::await(printers->insert(printerNamed(QStringLiteral("P"))));
    test::await(stores->insert(StoreModel::fromJson(Json {{"id", 1}})));
    // The unsynced product, customer and order make `hasUnsyncData` start true, so the later false
    // shows that clearing removed them.
    Product product;
    product.uuid = QStringLiteral("p");
    test::await(products->insert(product));
    Customer customer;
    customer.uuid = QStringLiteral("c");
    test::await(customers->insert(customer));
    Order order;
    order.uuid = QStringLiteral("o");
    test::await(orders->insert(order));
    ASSERT_TRUE(test::await(storeRepository->hasUnsyncData()));

    EXPECT_TRUE(test::await(storeRepository->clearLocalData()));

    EXPECT_FALSE(test::await(storeRepository->hasUnsyncData()));
    EXPECT_EQ(localCount("tables"), 0) << "another store's tables are not this one's";
    EXPECT_EQ(localCount("printers"), 1);
    EXPECT_EQ(localCount("stores"), 1);
}

TEST_F(LocalRepositoryTest, CheckInFlagChangesOnlyAfterTheBackEndAgreed)
{
    // Check-in turns on while the back end answers; once offline, the failed `setCheckIn(false)`
    // must leave the flag true, so the flag follows only calls the back end accepted.
    EXPECT_TRUE(test::await(userRepository->setCheckIn(true)));
    settle();
    EXPECT_TRUE(userRepository->isCheckIn());

    goOffline();
    test::failureOf(userRepository->setCheckIn(false));
    settle();
    EXPECT_TRUE(userRepository->isCheckIn());
}

TEST_F(LocalRepositoryTest, SelectedStoreFollowsASuccessfulFetch)
{
    // With nothing selected, reading returns empty, and saving `nullopt` reports false instead of
    // selecting anything.
    EXPECT_FALSE(test::await(storeRepository->getLocalStore()));
    EXPECT_FALSE(test::await(storeRepository->saveLocalStore(std::nullopt)));

    // A successful `getStore` selects the store; after `settle()` the local store's id is
    // `storeId`.
    test::await(storeRepository->getStore(storeId));
    settle();

    const auto selected = test::await(storeRepository->getLocalStore());
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->id, storeId);
}

} // namespace
