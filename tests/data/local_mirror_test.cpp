// The category and table copies: a sync replaces them only with the whole list, and a stop at
// any of its writes leaves the old copy or the new one, whole.

#include <set>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/http/api_exception.h"
#include "data/repositories/local_mirror.h"
#include "domain/entities/table_model.h"
#include "repository_fixture.h"

namespace {

// The category collection, noting the database file as it is after each of its writes: what a
// kill right after that write leaves on the disk.
class CategoriesAtEachWrite : public CategoryDataSource {
public:
    CategoriesAtEachWrite(LocalDatabaseClient& client, std::vector<QByteArray>& files)
        : CategoryDataSource(client), m_client(client), m_files(files)
    { }

    QCoro::Task<void> deleteAll()
    {
        co_await CategoryDataSource::deleteAll();
        note();
    }
    QCoro::Task<qint64> insert(const Category& category)
    {
        const qint64 key = co_await CategoryDataSource::insert(category);
        note();
        co_return key;
    }
    QCoro::Task<InsertOrUpdateResult> insertOrUpdate(const Category& category)
    {
        const InsertOrUpdateResult result = co_await CategoryDataSource::insertOrUpdate(category);
        note();
        co_return result;
    }
    QCoro::Task<qint64> beginDownload()
    {
        const qint64 mark = co_await CategoryDataSource::beginDownload();
        note();
        co_return mark;
    }
    QCoro::Task<qint64> insertAllDownloaded(
        qint64 mark, const std::vector<std::shared_ptr<Category>>& records)
    {
        const qint64 key = co_await CategoryDataSource::insertAllDownloaded(mark, records);
        note();
        co_return key;
    }
    QCoro::Task<void> endDownload(qint64 mark, bool whole)
    {
        co_await CategoryDataSource::endDownload(mark, whole);
        note();
    }

private:
    void note()
    {
        QFile file(m_client.database().filePath());
        m_files.push_back(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }

    LocalDatabaseClient& m_client;
    std::vector<QByteArray>& m_files;
};

class LocalMirrorTest : public test::RepositoryFixture {
protected:
    // The names of the categories a start over `file` finds.
    static std::multiset<QString> categoriesAfterAStartWith(
        const QByteArray& file, const QString& fileName)
    {
        QTemporaryDir other;
        QFile written(QDir(other.path()).filePath(fileName));
        EXPECT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(file);
        written.close();
        auto reopened = test::await(LocalDatabaseClient::provideDatabase(other.path()));
        CategoryDataSource source(*reopened);
        const CategoriesResponse held = test::await(source.getCategoriesFromDb());
        std::multiset<QString> names;
        for (const auto& category : held.data.value_or(std::vector<std::shared_ptr<Category>> {}))
            names.insert(category->name.value_or(QString()));
        return names;
    }

    void holdTables(int count)
    {
        for (int i = 1; i <= count; ++i)
            backend.add(storeId, "tables",
                Json {{"name", "T" + std::to_string(i)}, {"status", true}, {"persons", 4}});
    }
};

TEST_F(LocalMirrorTest, AStopAtAnyWriteOfACategorySyncLeavesTheOldCopyOrTheNewWhole)
{
    for (const char* name : {"Old drinks", "Old food", "Old snacks"})
        test::await(categories->insert(Category::fromJson(Json {{"name", name}})));
    CategoriesResponse answer;
    answer.data.emplace();
    for (int i = 1; i <= 4; ++i)
        answer.data->push_back(std::make_shared<Category>(
            Category::fromJson(Json {{"id", 100 + i}, {"name", "New " + std::to_string(i)}})));
    const std::multiset<QString> before {
        QStringLiteral("Old drinks"), QStringLiteral("Old food"), QStringLiteral("Old snacks")};
    const std::multiset<QString> after {QStringLiteral("New 1"), QStringLiteral("New 2"),
        QStringLiteral("New 3"), QStringLiteral("New 4")};

    std::vector<QByteArray> files;
    CategoriesAtEachWrite recording(*database, files);
    LocalMirror<Category, CategoriesResponse, CategoriesAtEachWrite> mirror(recording);
    test::await(mirror.apply(answer, true));

    ASSERT_FALSE(files.empty());
    const QString fileName = QFileInfo(database->database().filePath()).fileName();
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("a stop after write " + std::to_string(i + 1));
        const std::multiset<QString> held = categoriesAfterAStartWith(files[i], fileName);
        EXPECT_TRUE(held == before || held == after) << held.size() << " categories";
    }
    EXPECT_EQ(categoriesAfterAStartWith(files.back(), fileName), after);
}

// A list that holds fewer tables than it counts is read again; while it stays short, the copy
// is kept and the sync fails as an answer that cannot be believed. Empty, too.
TEST_F(LocalMirrorTest, ATableListShortOfItsCountIsReadAgainAndNeverReplacesTheCopy)
{
    for (const int held : {6, 3}) {
        SCOPED_TRACE(std::to_string(held) + " tables, " + std::to_string(held / 4) + " sent");
        backend.clear(storeId, "tables");
        holdTables(held);
        GetTablesParams sync;
        sync.save = true;
        test::await(tableRepository->getTables(sync));
        ASSERT_EQ(localCount("tables"), held);

        test::Failure shortList;
        shortList.kind = test::Failure::Kind::ShortPages;
        shortList.pathContains = "/api/tables";
        shortList.times = -1;
        backend.setFailure(shortList);
        EXPECT_THROW(test::await(tableRepository->getTables(sync)), MalformedAnswerError);
        backend.clearFailure();
        EXPECT_EQ(localCount("tables"), held);

        shortList.times = 1;
        backend.setFailure(shortList);
        const TablesResponse healed = test::await(tableRepository->getTables(sync));
        backend.clearFailure();
        ASSERT_TRUE(healed.data);
        EXPECT_EQ(qint64(healed.data->size()), held);
        EXPECT_EQ(localCount("tables"), held);
    }
}

// More tables than one page holds: the sync reads every page, and a page that is not the one
// asked for keeps the copy.
TEST_F(LocalMirrorTest, ATableSyncReadsEveryPageAndRefusesARepeatedOne)
{
    holdTables(60);
    GetTablesParams sync;
    sync.save = true;
    const TablesResponse whole = test::await(tableRepository->getTables(sync));
    ASSERT_TRUE(whole.data);
    EXPECT_EQ(whole.data->size(), 60u);
    EXPECT_EQ(localCount("tables"), 60);

    backend.add(storeId, "tables", Json {{"name", "T61"}, {"status", true}});
    test::Failure repeated;
    repeated.kind = test::Failure::Kind::RepeatedPage;
    repeated.pathContains = "/api/tables";
    repeated.times = -1;
    backend.setFailure(repeated);
    EXPECT_THROW(test::await(tableRepository->getTables(sync)), MalformedAnswerError);
    backend.clearFailure();
    EXPECT_EQ(localCount("tables"), 60);
}

} // namespace
