/*
 * Unit-tests CategoryStore against a fake repository that records, at each server request, which
 * names the store shows and whether it is loading. The fixture builds the five use cases on that
 * repository and a store from them, then points the repository back at the store. Each test awaits
 * store calls and checks what was recorded. Together the tests pin down when the local copy is
 * shown, that loading goes on then off, how failures reach the ErrorStore, and that successful
 * writes trigger a reload while refused ones do not.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/http/api_exception.h"
#include "presentation/category/store/category_store.h"
#include "support/await.h"

namespace {

// Builds a response whose categories get ids from 1 in the order given, so {"Drinks", "Snacks"}
// gives ids 1 and 2.
CategoriesResponse categories(std::initializer_list<const char*> names)
{
    CategoriesResponse response;
    response.data.emplace();
    qint64 id = 1;
    for (const char* name : names) {
        auto category = std::make_shared<Category>();
        category->id = id++;
        category->name = QString::fromLatin1(name);
        response.data->push_back(category);
    }
    return response;
}

// A missing response or missing data gives an empty list and a null name gives an empty entry, so
// an unset response compares equal to an empty list.
QStringList namesOf(const std::optional<CategoriesResponse>& response)
{
    QStringList names;
    if (response && response->data)
        for (const auto& category : *response->data)
            names << category->name.value_or(QString());
    return names;
}

// A 422 answer whose body message is the text the error notices are expected to carry.
ApiException refused()
{
    ApiResponse answer;
    answer.statusCode = 422;
    answer.body = Json {{"message", "Category name taken"}};
    return ApiException(ApiException::Kind::BadResponse, QStringLiteral("422"), answer);
}

} // namespace

// Records what the store shows at the moment each server request is made.
class FakeCategoryRepository final : public CategoryRepository {
public:
    CategoryStore* store = nullptr;
    CategoriesResponse local = categories({"Local"});
    CategoriesResponse server = categories({"Drinks", "Snacks"});
    bool failServer = false;
    bool failWrite = false;
    bool removeAnswer = true;
    int localReads = 0;
    // These three lists get one entry per server request: the save argument, the names shown and
    // the loading flag at that moment.
    std::vector<std::optional<bool>> serverSaves;
    std::vector<QStringList> shownDuringRequest;
    std::vector<bool> loadingDuringRequest;
    // Every category passed to insert, update or remove, in call order.
    std::vector<Category> written;

    QCoro::Task<CategoriesResponse> getCategories(std::optional<bool> save) override
    {
        serverSaves.push_back(save);
        shownDuringRequest.push_back(namesOf(store->categoriesResponse()));
        loadingDuringRequest.push_back(store->loading());
        if (failServer)
            throw refused();
        // A copy: GCC moves from a member named in co_return.
        CategoriesResponse answer = server;
        co_return answer;
    }
    QCoro::Task<CategoriesResponse> getCategoriesLocal() override
    {
        ++localReads;
        CategoriesResponse answer = local;
        co_return answer;
    }
    QCoro::Task<Category> insert(Category category) override { return write(category); }
    QCoro::Task<Category> update(Category category) override { return write(category); }
    QCoro::Task<bool> remove(Category category) override
    {
        written.push_back(category);
        if (failWrite)
            throw refused();
        co_return removeAnswer;
    }

private:
    // Shared by insert and update: it records the category, then either throws the 422 or returns
    // the category with id 99, the value the insert test checks.
    QCoro::Task<Category> write(Category category)
    {
        written.push_back(category);
        if (failWrite)
            throw refused();
        category.id = 99;
        co_return category;
    }
};

class CategoryStoreTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the repository exists before the use cases that
    // take it, and the store exists before its address is handed back.
    CategoryStoreTest()
        : getCategories(repository), getCategoriesLocal(repository), insertCategory(repository),
          updateCategory(repository), deleteCategory(repository),
          store(
              CategoryUseCases {
                  .getCategories = getCategories,
                  .getCategoriesLocal = getCategoriesLocal,
                  .insert = insertCategory,
                  .update = updateCategory,
                  .remove = deleteCategory,
              },
              std::make_unique<ErrorStore>())
    {
        // Without this the fake's getCategories would dereference a null store.
        repository.store = &store;
    }

    FakeCategoryRepository repository;
    GetCategoriesUseCase getCategories;
    GetCategoriesLocalUseCase getCategoriesLocal;
    InsertCategoryUseCase insertCategory;
    UpdateCategoryUseCase updateCategory;
    DeleteCategoryUseCase deleteCategory;
    CategoryStore store;
};

TEST_F(CategoryStoreTest, ShowsLocalCopyWhileTheServerAnswers)
{
    QSignalSpy loading(&store, &CategoryStore::loadingChanged);
    const CategoriesResponse answer = test::await(store.getCategories());

    ASSERT_EQ(repository.serverSaves.size(), 1u);
    // The default download first reads and shows the local copy, with loading already on, before
    // asking the server with no save argument.
    EXPECT_EQ(repository.shownDuringRequest.front(), namesOf(repository.local));
    EXPECT_TRUE(repository.loadingDuringRequest.front());
    EXPECT_EQ(repository.serverSaves.front(), std::nullopt);
    EXPECT_EQ(namesOf(answer), namesOf(repository.server));
    EXPECT_EQ(namesOf(store.categoriesResponse()), namesOf(repository.server));
    EXPECT_FALSE(store.loading());
    // Two changes: loading switched on, then off.
    EXPECT_EQ(loading.count(), 2);

    test::await(store.getCategories(false));
    // An explicit false also reads the local copy first, which makes two local reads in all.
    EXPECT_EQ(repository.localReads, 2);
    EXPECT_EQ(repository.serverSaves.back(), std::optional<bool>(false));
}

TEST_F(CategoryStoreTest, SavingDownloadNeverShowsTheLocalCopy)
{
    test::await(store.getCategories(true));

    // Passing true skips the local read, so nothing is shown while the server answers.
    EXPECT_EQ(repository.localReads, 0);
    EXPECT_EQ(repository.serverSaves.front(), std::optional<bool>(true));
    EXPECT_TRUE(repository.shownDuringRequest.front().isEmpty());
    EXPECT_EQ(namesOf(store.categoriesResponse()), namesOf(repository.server));
}

TEST_F(CategoryStoreTest, FailedDownloadKeepsWhatIsShownAndReachesTheCaller)
{
    repository.failServer = true;
    QSignalSpy errors(&store.errorStore(), &ErrorStore::failed);

    EXPECT_THROW(test::await(store.getCategories()), ApiException);
    // A failed server request leaves the local copy shown and loading off, while the exception
    // still reaches the awaiting caller.
    EXPECT_EQ(namesOf(store.categoriesResponse()), namesOf(repository.local));
    EXPECT_FALSE(store.loading());
    ASSERT_GE(errors.count(), 1);
    EXPECT_EQ(errors.first().first().value<Failure>().text, QStringLiteral("Category name taken"));

    // With nothing shown and the local read skipped, a failure leaves the response empty.
    store.setCategoriesResponse(std::nullopt);
    EXPECT_THROW(test::await(store.getCategories(true)), ApiException);
    EXPECT_FALSE(store.categoriesResponse().has_value());
}

TEST_F(CategoryStoreTest, WritesActOnTheChosenCategoryAndReload)
{
    auto chosen = std::make_shared<Category>();
    chosen->name = QStringLiteral("Bakery");
    store.setCategory(chosen);

    const ActionOutcome<Category> saved = test::await(store.insert());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value->id, 99);
    ASSERT_EQ(repository.written.size(), 1u);
    EXPECT_EQ(repository.written.front().name, QStringLiteral("Bakery"));
    // The reload after a successful insert runs on its own, so the test polls for it.
    ASSERT_TRUE(test::waitUntil([&] { return repository.serverSaves.size() == 1; }));
    EXPECT_EQ(repository.serverSaves.front(), std::nullopt);

    repository.removeAnswer = false;
    const ActionOutcome<bool> removed = test::await(store.remove());
    EXPECT_TRUE(removed.ok());
    // The repository's false is passed through as the value of a successful outcome.
    EXPECT_EQ(removed.value, false);
    EXPECT_TRUE(test::waitUntil([&] { return repository.serverSaves.size() == 2; }));

    store.setCategory(nullptr);
    test::await(store.update());
    // With no category chosen, update sends a default Category that has no name.
    EXPECT_FALSE(repository.written.back().name.has_value());
}

TEST_F(CategoryStoreTest, RefusedWritesFailWithOneNoticeAndNoReload)
{
    repository.failWrite = true;
    QSignalSpy errors(&store.errorStore(), &ErrorStore::failed);

    EXPECT_EQ(test::await(store.insert()).status, ActionStatus::failed);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().value<Failure>().text, QStringLiteral("Category name taken"));
    EXPECT_EQ(test::await(store.remove()).status, ActionStatus::failed);
    EXPECT_EQ(errors.count(), 2); // the same text again is a second notice
    // Lets any queued reload run before checking that none was started.
    QCoreApplication::processEvents();
    EXPECT_TRUE(repository.serverSaves.empty());
}
