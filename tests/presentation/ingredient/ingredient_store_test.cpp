/*
 * Tests the ingredient store on its own, over a fake repository whose answers can be delayed or
 * made to fail. The tests check which answer the store keeps when searches overlap, how pages
 * append, that a write reloads page one with the search kept, and that a failed load keeps the
 * shown rows. The fake answers each request with one row named after the search and the page, so
 * shown() reveals exactly which request's answer the store holds.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <QTimer>

#include <QCoro/QCoroTimer>

#include "core/http/api_exception.h"
#include "domain/entities/ingredient.h"
#include "presentation/ingredient/store/ingredient_store.h"
#include "support/await.h"

namespace {

using namespace std::chrono_literals;

// Answers each search with one row named after it, after the delay the test gives that search.
class FakeIngredientRepository final : public IngredientRepository {
public:
    // Delay per search text. A search not listed here answers on the next turn of the event loop.
    std::map<QString, std::chrono::milliseconds> delays;
    // Parameters of every request, in the order they were asked.
    std::vector<GetIngredientsParams> asked;
    // Rises before the failure is thrown, so failed answers are counted too.
    int answered = 0;
    bool fail = false;

    QCoro::Task<IngredientsResponse> getIngredients(GetIngredientsParams params) override
    {
        asked.push_back(params);
        const QString search = params.search.value_or(QString());
        const auto delay = delays.count(search) ? delays.at(search) : 0ms;
        // A local timer awaited inside the coroutine. The coroutine frame keeps it alive until it
        // fires.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        co_await timer;
        ++answered;
        if (fail)
            throw ApiException(ApiException::Kind::ConnectionError, QStringLiteral("offline"));
        IngredientsResponse answer;
        answer.data.emplace();
        auto row = std::make_shared<Ingredient>();
        // For example, the search "salt" on page 2 gives "salt p2", and an absent page counts as
        // 1.
        row->name = search + QStringLiteral(" p") + QString::number(params.page.value_or(1));
        answer.data->push_back(row);
        co_return answer;
    }
    QCoro::Task<Ingredient> insert(Ingredient ingredient) override { co_return ingredient; }
    QCoro::Task<Ingredient> update(Ingredient ingredient) override { co_return ingredient; }
    // Removal answers false, and the store must still treat the write as done.
    QCoro::Task<bool> remove(Ingredient) override { co_return false; }
};

class IngredientStoreTest : public ::testing::Test {
protected:
    FakeIngredientRepository repository;
    GetIngredientsUseCase getIngredients {repository};
    InsertIngredientUseCase insert {repository};
    UpdateIngredientUseCase update {repository};
    DeleteIngredientUseCase remove {repository};
    // Members initialise in declaration order, so the fake and the use cases exist before the
    // store that takes them.
    IngredientStore store {
        {getIngredients, insert, update, remove}, std::make_unique<ErrorStore>()};

    // Names of the rows the store holds now. The list is empty when the store has no response or
    // no data.
    QStringList shown() const
    {
        QStringList names;
        if (store.ingredientsResponse() && store.ingredientsResponse()->data)
            for (const auto& row : *store.ingredientsResponse()->data)
                names << row->name.value_or(QString());
        return names;
    }
};

TEST_F(IngredientStoreTest, ASlowAnswerToAnOlderSearchNeverReplacesTheNewerOne)
{
    // The older search answers 80 ms later than the newer one.
    repository.delays[QStringLiteral("ri")] = 80ms;
    store.getIngredients(QStringLiteral("ri"), 1);
    store.getIngredients(QStringLiteral("rice"), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !store.loading(); }));
    // The older search's answer has come back too, and the store has taken it in.
    ASSERT_TRUE(test::waitUntil([&] { return repository.answered == 2; }));
    // Lets the store take in the late answer before checking that it was dropped.
    test::processPending();
    EXPECT_EQ(shown(), QStringList {QStringLiteral("rice p1")});
}

TEST_F(IngredientStoreTest, PagesAppendTheQueryIsKeptAndWritesReloadPageOne)
{
    test::await(store.loadIngredients(QStringLiteral("salt"), 1));
    // No search is passed for page 2, and the expected names show the store reuses "salt".
    test::await(store.loadIngredients(std::nullopt, 2));
    EXPECT_EQ(shown(), (QStringList {QStringLiteral("salt p1"), QStringLiteral("salt p2")}));

    // The delete answers false: still a reload, from page 1 with the search kept.
    const ActionOutcome<bool> removed = test::await(store.remove());
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(removed.value, false);
    ASSERT_TRUE(test::waitUntil([&] { return !store.loading(); }));
    EXPECT_EQ(shown(), QStringList {QStringLiteral("salt p1")});
    EXPECT_EQ(repository.asked.back().page, 1);
    EXPECT_EQ(repository.asked.back().search, QStringLiteral("salt"));
}

TEST_F(IngredientStoreTest, AFailedLoadKeepsTheRowsAndReportsItsText)
{
    test::await(store.loadIngredients(QStringLiteral("oil"), 1));
    // From here on, every answer throws a connection error.
    repository.fail = true;
    const ActionOutcome<IngredientsResponse> outcome
        = test::await(store.loadIngredients(std::nullopt, 1));
    EXPECT_EQ(outcome.status, ActionStatus::failed);
    EXPECT_FALSE(outcome.error.isEmpty());
    // The rows from the earlier successful load stay.
    EXPECT_EQ(shown(), QStringList {QStringLiteral("oil p1")});
}

} // namespace
