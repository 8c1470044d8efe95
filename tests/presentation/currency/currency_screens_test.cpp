/*
 * Tests the currency list and create/edit screens against a fake back end. The fixture seeds a
 * mart with three currencies, one of them with a null rate. Each test enters the store, waits for
 * three rows and drives the form through typed text and combo picks. It checks the preview label,
 * the input limits and the JSON sent in POST, PUT and DELETE requests. A separate test pins down
 * how rates are written as text.
 */
#include "presentation/signed_in_fixture.h"

#include <QComboBox>
#include <QLabel>

#include "core/widgets/app_bar.h"
#include "core/widgets/screen.h"
#include "presentation/currency/currency_screens.h"
#include "presentation/currency/store/currency_store.h"

// The owner's second store keeps dollars and riels.
class CurrencyScreensTest : public SignedInStoreTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        shop = addOwnStore("Riverside Mart", "mart");
        dollar = backend.add(shop, "currencies",
            Json {{"name", "US Dollar"}, {"code", "USD"}, {"symbol", "$"}, {"rate", 1.0},
                {"position", "before"}});
        backend.add(shop, "currencies",
            Json {{"name", "Khmer Riel"}, {"code", "KHR"}, {"symbol", "R"}, {"rate", 4100.0},
                {"position", "after"}});
        // Baht has no code, symbol or position and a null rate, which the list shows as "Rate: -".
        backend.add(shop, "currencies", Json {{"name", "Baht"}, {"rate", nullptr}});
    }

    CurrencyStore& store() const { return locator.get<CurrencyStore>(); }
    RecordTableView* list() const { return find<RecordTableView>("currencyList"); }
    int rowsShown() const { return list()->model()->rowCount(); }
    void openList()
    {
        openFromHome(Routes::currencyList);
        ASSERT_TRUE(test::waitUntil([&] { return !store().loading() && rowsShown() == 3; }));
    }
    // A hidden preview reads as empty, so a test can tell "not shown" apart from any text.
    QString preview() const
    {
        auto* label = find<QLabel>("preview");
        return label->isVisible() ? label->text() : QString();
    }
    // Returns the body of the latest matching request, or a null Json if there was none.
    Json lastBody(const std::string& method, const std::string& path) const
    {
        const auto sent = requestsTo(method, path);
        return sent.empty() ? Json() : sent.back().json;
    }

    qint64 shop = 0;
    qint64 dollar = 0;
};

TEST(CurrencyRateText, ShortestTextWithAPointForWholeRates)
{
    // Whole rates keep one decimal place, so 4100 gives "4100.0"; other rates use their shortest
    // form, and no rate gives empty text.
    EXPECT_EQ(currencyRateText(4100.0), QStringLiteral("4100.0"));
    EXPECT_EQ(currencyRateText(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(currencyRateText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(currencyRateText(std::nullopt), QString());
}

TEST_F(CurrencyScreensTest, ListOneLayoutAndCreateWithPreviewAndPosition)
{
    enter(shop);
    openList();
    EXPECT_EQ(
        qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Currency list (3)"));
    // At the fixture's window size the list uses its narrow layout, with one column carrying the
    // rate line.
    EXPECT_TRUE(list()->narrow());
    EXPECT_EQ(list()->model()->index(1, 1).data().toString(), QStringLiteral("Rate: 4100.0"));
    EXPECT_EQ(list()->model()->index(2, 1).data().toString(), QStringLiteral("Rate: -"));

    click("addCurrency");
    ASSERT_TRUE(reaches(Routes::currencyCu));
    EXPECT_EQ(
        qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Create currency"));
    EXPECT_FALSE(find<QWidget>("deleteButton")->isVisible());
    EXPECT_EQ(
        find<QComboBox>("positionChoice")->currentData().toString(), QStringLiteral("before"));
    // With no symbol typed there is nothing to preview.
    EXPECT_EQ(preview(), QString());
    type("currencyNameField", QStringLiteral("Euro"));
    type("currencyCodeField", QStringLiteral("EURO"));
    // The code is cut to three characters and the symbol to one, so "EURO" becomes "EUR" and "EE"
    // becomes "E".
    EXPECT_EQ(find<TextFieldWidget>("currencyCodeField")->text(), QStringLiteral("EUR"));
    type("currencySymbolField", QStringLiteral("EE"));
    EXPECT_EQ(find<TextFieldWidget>("currencySymbolField")->text(), QStringLiteral("E"));
    EXPECT_EQ(preview(), QStringLiteral("Example: E100"));
    auto* position = find<QComboBox>("positionChoice");
    position->setCurrentIndex(1);
    emit position->activated(1);
    // Position "after" moves the symbol behind the sample amount, so E100 becomes 100E.
    EXPECT_EQ(preview(), QStringLiteral("Example: 100E"));
    type("currencyRateField", QStringLiteral("0.92a"));
    // Characters that cannot be part of a number are dropped from the rate.
    EXPECT_EQ(find<TextFieldWidget>("currencyRateField")->text(), QStringLiteral("0.92"));
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::currencyList));
    const Json sent = lastBody("POST", "/api/currencies");
    EXPECT_EQ(sent.value("name", std::string()), "Euro");
    EXPECT_EQ(sent.value("code", std::string()), "EUR");
    EXPECT_EQ(sent.value("symbol", std::string()), "E");
    EXPECT_EQ(sent.value("position", std::string()), "after");
    EXPECT_EQ(sent.value("rate", 0.0), 0.92);
    ASSERT_TRUE(test::waitUntil([&] { return rowsShown() == 4; }));
}

TEST_F(CurrencyScreensTest, UpdateWithAnEmptyRateSendsNoneAndDeleteAsksFirst)
{
    enter(shop);
    openList();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
        list()->visualRect(list()->model()->index(0, 0)).center());
    ASSERT_TRUE(reaches(Routes::currencyCu));
    EXPECT_EQ(qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Edit currency"));
    EXPECT_EQ(find<TextFieldWidget>("currencyRateField")->text(), QStringLiteral("1.0"));
    EXPECT_EQ(preview(), QStringLiteral("Example: $100"));
    // Clearing the rate sends it as JSON null rather than leaving it out.
    typeInto("currencyRateField", QString());
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::currencyList));
    const Json sent = lastBody("PUT", "/api/currencies/" + std::to_string(dollar));
    ASSERT_TRUE(sent.contains("rate"));
    EXPECT_TRUE(sent.at("rate").is_null());

    // Waits for the reload after the save before clicking the row again.
    ASSERT_TRUE(test::waitUntil([&] { return !store().loading() && rowsShown() == 3; }));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
        list()->visualRect(list()->model()->index(0, 0)).center());
    ASSERT_TRUE(reaches(Routes::currencyCu));
    click("deleteButton");
    answerConfirm(false);
    EXPECT_EQ(navigator()->currentRoute(), Routes::currencyCu);
    click("deleteButton");
    answerConfirm(true);
    ASSERT_TRUE(reaches(Routes::currencyList));
    EXPECT_EQ(requestsTo("DELETE", "/api/currencies/" + std::to_string(dollar)).size(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return rowsShown() == 2; }));
}

TEST_F(CurrencyScreensTest, WithoutTheDeleteRightThereIsNoDeleteButton)
{
    enter(shop);
    openList();
    // View-only rights still open the form with the record, but without a delete button.
    onlyPermissions("mart", {QStringLiteral("view_currency")});
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
        list()->visualRect(list()->model()->index(1, 0)).center());
    ASSERT_TRUE(reaches(Routes::currencyCu));
    EXPECT_FALSE(find<QWidget>("deleteButton")->isVisible());
    EXPECT_EQ(find<TextFieldWidget>("currencyNameField")->text(), QStringLiteral("Khmer Riel"));
}

TEST_F(CurrencyScreensTest, OpeningAsksOnceAndAFailedOrAbandonedEditLeavesTheRow)
{
    enter(shop);
    // Forgetting earlier requests makes the count below cover only the opening of the list, which
    // must ask once.
    backend.clearRequests();
    openList();
    test::processPending();
    EXPECT_EQ(requestsTo("GET", "/api/currencies").size(), 1u);

    const auto symbolOfFirst = [&] {
        const auto& response = store().currenciesResponse();
        return response && response->data && !response->data->empty()
            ? response->data->front()->symbol.value_or(QString())
            : QString();
    };
    // times = 1 makes only the next matching request fail.
    backend.setFailure({.kind = test::Failure::Kind::Validation,
        .message = "The code is taken.",
        .pathContains = "/api/currencies/",
        .times = 1});
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
        list()->visualRect(list()->model()->index(0, 0)).center());
    ASSERT_TRUE(reaches(Routes::currencyCu));
    typeInto("currencySymbolField", QStringLiteral("X"));
    EXPECT_EQ(preview(), QStringLiteral("Example: X100"));
    // The form edits a copy: typing a new symbol leaves the list's record at "$".
    EXPECT_EQ(symbolOfFirst(), QStringLiteral("$")) << "the row is not the form's record";
    click("saveButton");
    ASSERT_TRUE(showsBanner(QStringLiteral("The code is taken.")));
    navigator()->pop();
    ASSERT_TRUE(reaches(Routes::currencyList));
    // After the refused save and leaving the form, the row still shows the server's values.
    EXPECT_EQ(symbolOfFirst(), QStringLiteral("$"));
    EXPECT_EQ(list()->model()->index(0, 0).data().toString(), QStringLiteral("US Dollar"));
}
