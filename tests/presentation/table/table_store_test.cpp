/*
 * Tests TableStore against a fake repository wired through the real use cases. They check the
 * order of local and server reads, what the store shows while the server is asked, the offline
 * fallback, and that writes send the chosen table and then reload. The fake records each server
 * request's parameters and reads store->tablesResponse() while the request is made, so its back
 * pointer must be set before any store call.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/http/api_exception.h"
#include "domain/entities/table_model.h"
#include "presentation/table/store/table_store.h"
#include "support/await.h"
#include "support/stores.h"

namespace {

TablesResponse tables(std::initializer_list<const char*> names)
{
    TablesResponse response;
    // No names leaves data as an empty optional, meaning a response with no data, which is
    // different from an empty list.
    if (names.size() == 0)
        return response;
    response.data.emplace();
    for (const char* name : names) {
        auto table = std::make_shared<TableModel>();
        table->name = QString::fromLatin1(name);
        response.data->push_back(table);
    }
    return response;
}

QStringList namesOf(const std::optional<TablesResponse>& response)
{
    QStringList names;
    // Both a missing response and a missing data list give an empty list of names.
    if (response && response->data)
        for (const auto& table : *response->data)
            names << table->name.value_or(QString());
    return names;
}

} // namespace

// Records what the store shows while each server request is made.
class FakeTableRepository final : public TableRepository {
public:
    TableStore* store = nullptr;
    // The local copy starts with no data at all.
    TablesResponse local = tables({});
    TablesResponse server = tables({"Terrace", "Garden"});
    bool failServer = false;
    std::vector<GetTablesParams> asked;
    std::vector<std::optional<QStringList>> shownDuringRequest;
    std::vector<TableModel> written;
    int localReads = 0;

    QCoro::Task<TablesResponse> getTables(GetTablesParams params) override
    {
        asked.push_back(params);
        const auto& shown = store->tablesResponse();
        // nullopt records that the store showed nothing, and an empty list records that it showed
        // a response without tables.
        shownDuringRequest.push_back(shown ? std::optional(namesOf(shown)) : std::nullopt);
        if (failServer)
            throw ApiException(ApiException::Kind::ConnectionError, QStringLiteral("offline"));
        TablesResponse answer = server;
        co_return answer;
    }
    QCoro::Task<TablesResponse> getTablesLocal() override
    {
        ++localReads;
        TablesResponse answer = local;
        co_return answer;
    }
    QCoro::Task<TableModel> insert(TableModel table) override
    {
        written.push_back(table);
        // Only the returned copy gets id 7, and the recorded copy keeps what the store sent.
        table.id = 7;
        co_return table;
    }
    // Updates are recorded the same way as inserts and also come back with id 7.
    QCoro::Task<TableModel> update(TableModel table) override { return insert(std::move(table)); }
    QCoro::Task<bool> remove(TableModel table) override
    {
        written.push_back(table);
        // Reporting false lets a test check that the store reloads even when the delete says it
        // did nothing.
        co_return false;
    }
};

class TableStoreTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the repository and use cases exist before the
    // store that takes them.
    TableStoreTest()
        : getTables(repository), getTablesLocal(repository), insertTable(repository),
          updateTable(repository), deleteTable(repository),
          store(
              TableUseCases {
                  .getTables = getTables,
                  .getTablesLocal = getTablesLocal,
                  .insert = insertTable,
                  .update = updateTable,
                  .remove = deleteTable,
              },
              std::make_unique<ErrorStore>())
    {
        // The back pointer can only be set once the store has been constructed.
        repository.store = &store;
    }

    FakeTableRepository repository;
    GetTablesUseCase getTables;
    GetTablesLocalUseCase getTablesLocal;
    InsertTableUseCase insertTable;
    UpdateTableUseCase updateTable;
    DeleteTableUseCase deleteTable;
    TableStore store;
};

TEST_F(TableStoreTest, EmptyLocalCopyFirstThenTheServersListNotForSale)
{
    const ActionOutcome<TablesResponse> outcome = test::await(store.getTables());
    EXPECT_TRUE(outcome.ok());
    ASSERT_EQ(repository.asked.size(), 1u);
    EXPECT_EQ(repository.asked.front().save, false);
    EXPECT_EQ(repository.asked.front().forSale, false);
    // The local copy without data was shown (as empty) while the server was asked.
    ASSERT_TRUE(repository.shownDuringRequest.front().has_value());
    // namesOf turns the data-less local copy into an empty list, and has_value proves something
    // was shown rather than nothing.
    EXPECT_TRUE(repository.shownDuringRequest.front()->isEmpty());
    EXPECT_EQ(namesOf(store.tablesResponse()), test::names({"Terrace", "Garden"}));
    EXPECT_FALSE(store.loading());
}

TEST_F(TableStoreTest, SavingDownloadSkipsTheLocalCopy)
{
    store.setTablesResponse(tables({"Before"}));
    test::await(store.getTables(true));
    EXPECT_EQ(repository.localReads, 0);
    EXPECT_EQ(repository.asked.front().save, true);
    // On the saving path no local read replaces the response set beforehand, so it stays shown
    // during the request.
    EXPECT_EQ(repository.shownDuringRequest.front(), test::names({"Before"}));
}

TEST_F(TableStoreTest, OfflineKeepsTheLocalCopyWithOneNotice)
{
    repository.local = tables({"Kept"});
    repository.failServer = true;
    QSignalSpy errors(&store.errorStore(), &ErrorStore::failed);
    const ActionOutcome<TablesResponse> outcome = test::await(store.getTables());
    EXPECT_EQ(outcome.status, ActionStatus::failed);
    EXPECT_EQ(namesOf(store.tablesResponse()), test::names({"Kept"}));
    // The failure raises exactly one notice, and the local copy stays shown.
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(TableStoreTest, WritesSendTheChosenTableAndReloadWhateverTheDeleteSays)
{
    const ActionOutcome<TableModel> created = test::await(store.insert());
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created.value->id, 7);
    EXPECT_FALSE(repository.written.front().name) << "no table chosen sends an empty one";
    // The reload after an insert is asynchronous, so the test waits for the server request.
    ASSERT_TRUE(test::waitUntil([&] { return repository.asked.size() == 1; }));

    auto chosen = std::make_shared<TableModel>();
    chosen->name = QStringLiteral("Garden");
    store.setTable(chosen);
    const ActionOutcome<bool> removed = test::await(store.remove());
    // Even though the delete reports false, a second server read follows.
    EXPECT_EQ(removed.value, false);
    EXPECT_EQ(repository.written.back().name, QStringLiteral("Garden"));
    EXPECT_TRUE(test::waitUntil([&] { return repository.asked.size() == 2; }));
}
