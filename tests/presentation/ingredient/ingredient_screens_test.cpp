/*
 * Drives the ingredient screens end to end through the app window against the fake back end. The
 * tests cover listing in pages of 50, editing and creating through the form, deleting behind a
 * confirmation, searching, and keeping a user without the update right out of the form. The
 * fixture signs the owner into a restaurant seeded with 60 ingredients. Its helpers open the list
 * from the home tile, click table cells, replace the text of number fields, and read back what the
 * back end received or holds. Some tests call the store from the locator directly to load a page
 * or make an update, and they wait on its loading flag before reading rows.
 */
#include "presentation/store/store_session_fixture.h"

#include <QPointer>
#include <QScrollBar>
#include <QUrlQuery>

#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/ingredient.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/widgets/home_grid.h"
#include "presentation/home/widgets/home_tile_widget.h"
#include "presentation/ingredient/store/ingredient_store.h"
#include "support/enter_store.h"
#include "support/store_rows.h"
#include "support/stores.h"

// The owner works in a restaurant whose ingredients live on the back end; a cook of the same
// restaurant may see them but not change them.
class IngredientScreensTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        restaurant = backend.addStore(
            Json {{"name", "Noodle House"}, {"store_type", "restaurant"}}, ownerId);
        // Sixty records are more than the 50 rows the first page shows, so there is a second page
        // to fetch.
        for (int i = 1; i <= 60; ++i)
            backend.add(restaurant, "ingredients",
                Json {{"name", "Ingredient " + std::to_string(i)}, {"quantity", i}, {"cost", 0.5},
                    {"units_per_box", 10}, {"unit_capacity", 1000}});
        // A fatal failure inside signInAndEnter only returns from that helper, so this wrapper
        // also stops SetUp when the helper failed.
        ASSERT_NO_FATAL_FAILURE(signInAndEnter(restaurant));
    }

    IngredientStore& store() const { return locator.get<IngredientStore>(); }
    RecordTableView* list() const { return find<RecordTableView>("ingredientList"); }
    int rowsShown() const { return list()->model()->rowCount(); }
    bool loaded() const
    {
        // True once the store has stopped loading.
        return test::waitUntil([&] { return !store().loading(); });
    }
    // Opens the list through the home tile, as a user would, so the tile must exist and be
    // enabled. If several tiles share the route, the last one found is clicked.
    void openList()
    {
        auto* home = qobject_cast<HomeScreen*>(screen());
        ASSERT_NE(home, nullptr);
        HomeTileWidget* tile = nullptr;
        for (HomeTileWidget* t : home->findChildren<HomeTileWidget*>())
            if (t->tile().route == QStringLiteral("/ingredient_list"))
                tile = t;
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(tile->isEnabled());
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_TRUE(reaches(QStringLiteral("/ingredient_list")));
        ASSERT_TRUE(loaded());
    }
    void clickCell(int row, int column)
    {
        // Clicks the centre of the cell as the view draws it, so the row must lie within the
        // viewport.
        const QRect cell = list()->visualRect(list()->model()->index(row, column));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void typeNumber(const char* field, const QString& text)
    {
        // Select all followed by Backspace empties the field whatever it held, so an empty text
        // leaves the field empty.
        QLineEdit* edit = find<TextFieldWidget>(field)->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Gathers the decoded search parameter of every ingredient GET, in the order the back end
    // recorded them. A request without that parameter gives an empty string.
    std::vector<std::string> searchesSent() const
    {
        std::vector<std::string> searches;
        for (const auto& request : requestsTo("GET", "/api/ingredients"))
            searches.push_back(QUrlQuery(QString::fromStdString(request.rawQuery))
                                   .queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded)
                                   .toStdString());
        return searches;
    }
    // Looks up the back end's record by exact name, and the first match wins.
    std::optional<Json> backendIngredient(const std::string& name) const
    {
        for (const Json& record : backend.records(restaurant, "ingredients"))
            if (record.value("name", std::string()) == name)
                return record;
        return std::nullopt;
    }

    // Id of the restaurant created in SetUp.
    qint64 restaurant = 0;
};

TEST_F(IngredientScreensTest, ListPagesAndAWriteOnALaterPageReloadsPageOneWithoutDuplicates)
{
    openList();
    auto* title = qobject_cast<Screen*>(screen())->appBar();
    // Page one holds 50 of the 60 seeded rows, and the title counts the rows loaded.
    EXPECT_EQ(rowsShown(), 50);
    EXPECT_EQ(title->title(), QStringLiteral("Ingredient list (50)"));
    EXPECT_EQ(list()->model()->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(list()->model()->index(2, 3).data().toString(), QStringLiteral("10"));

    // Page 2 is asked for directly, and its 10 remaining rows are appended to make 60.
    store().getIngredients({}, 2);
    ASSERT_TRUE(test::waitUntil([&] { return rowsShown() == 60; }));

    // Edit the first row: its form is filled, the numbers without grouping.
    clickCell(0, 1);
    ASSERT_TRUE(reaches(QStringLiteral("/ingredient_cu")));
    EXPECT_EQ(find<TextFieldWidget>("unitCapacityField")->text(), QStringLiteral("1000"));
    // The cost is emptied and units per box is given a fraction, to check what the save stores for
    // each.
    typeNumber("costField", QString());
    typeNumber("unitsPerBoxField", QStringLiteral("12.5"));
    // Cleared so that the reload after the save is the last ingredient GET recorded.
    backend.clearRequests();
    click("saveIngredient");
    ASSERT_TRUE(reaches(QStringLiteral("/ingredient_list")));
    ASSERT_TRUE(loaded());
    // After a write made while page 2 was loaded, the list is back to 50 rows. The reload replaces
    // the rows instead of appending them, so no row appears twice.
    ASSERT_TRUE(test::waitUntil([&] { return rowsShown() == 50; }));
    const auto reloads = requestsTo("GET", "/api/ingredients");
    ASSERT_FALSE(reloads.empty());
    // The reload asks for page 1.
    EXPECT_EQ(QUrlQuery(QString::fromStdString(reloads.back().rawQuery))
                  .queryItemValue(QStringLiteral("page")),
        QStringLiteral("1"));
    const std::optional<Json> saved = backendIngredient("Ingredient 1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("cost", -1.0), 0.0) << "an empty number field saves 0";
    EXPECT_EQ(saved->value("units_per_box", -1.0), 12.5);
}

// No "load_more" here: the table, like the list, asks for the next page at its end, and the
// rows shown keep their selection.
TEST_F(IngredientScreensTest, TheEndOfTheTableLoadsTheNextPage)
{
    // Wide enough that the list uses its table layout rather than the narrow one.
    window->resize(1600, 800);
    openList();
    ASSERT_EQ(rowsShown(), 50);
    ASSERT_FALSE(list()->narrow());
    EXPECT_FALSE(find<QWidget>("loadMoreButton")->isVisible());
    // This selection must survive the rows being appended.
    list()->selectRow(3);
    QScrollBar* bar = list()->verticalScrollBar();
    // Here, reaching the end of the scroll range is what asks for the next page.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(test::waitUntil([&] { return rowsShown() == 60 && !store().loading(); }));
    // Row 3 is still current after 10 rows are appended.
    EXPECT_EQ(list()->currentIndex().row(), 3);
    EXPECT_FALSE(find<QWidget>("loadMoreButton")->isVisible());
}

TEST_F(IngredientScreensTest, CreateAndDeleteThroughTheForms)
{
    openList();
    click("addIngredient");
    ASSERT_TRUE(reaches(QStringLiteral("/ingredient_cu")));
    // A new ingredient has nothing to delete.
    EXPECT_FALSE(find<QWidget>("deleteIngredient")->isVisible());
    // Saving with an empty name is refused, with the message under the name field.
    click("saveIngredient");
    EXPECT_EQ(find<TextFieldWidget>("ingredientNameField")->errorText(),
        QStringLiteral("Ingredient name is required"));
    type("ingredientNameField", QStringLiteral("Chili oil"));
    // Three decimals must reach the back end unrounded.
    typeNumber("costField", QStringLiteral("2.456"));
    click("saveIngredient");
    ASSERT_TRUE(reaches(QStringLiteral("/ingredient_list")));
    std::optional<Json> created = backendIngredient("Chili oil");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->value("cost", 0.0), 2.456);
    // The new record is filed under the restaurant the session entered.
    EXPECT_EQ(created->value("store_id", qint64(0)), restaurant);
    // An untouched units-per-box field is stored as 0, unlike quantity below.
    EXPECT_EQ(created->value("units_per_box", -1.0), 0.0);
    ASSERT_TRUE(created->contains("quantity"));
    EXPECT_TRUE(created->at("quantity").is_null()) << "a new ingredient has no stock yet";

    // Open it again through the search, then delete it after a cancel.
    click("searchIngredients");
    QTest::keyClicks(find<QLineEdit>("searchQuery"), QStringLiteral("Chili"));
    auto* results = find<RecordTableView>("searchResults");
    // Waits until the search has narrowed to the one new record.
    ASSERT_TRUE(test::waitUntil([&] { return results->model()->rowCount() == 1; }));
    EXPECT_EQ(results->model()->index(0, 1).data().toString(), QString()) << "no stock: empty";
    // Clicking a result opens the form filled from that record.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
        results->visualRect(results->model()->index(0, 0)).center());
    ASSERT_TRUE(reaches(QStringLiteral("/ingredient_cu")));
    EXPECT_EQ(find<TextFieldWidget>("costField")->text(), QStringLiteral("2.456"));
    ASSERT_TRUE(find<QWidget>("deleteIngredient")->isVisible());

    // The first round cancels and must stay on the form. The second confirms, which leads back to
    // the list with the record gone.
    for (bool confirm : {false, true}) {
        click("deleteIngredient");
        // QPointer becomes null if the dialog is deleted after closing, so the checks below never
        // touch a freed dialog.
        QPointer<ConfirmDialog> dialog;
        ASSERT_TRUE(test::waitUntil([&] {
            // Takes a visible confirmation dialog, skipping hidden ones left over from the earlier
            // round.
            for (auto* d : window->findChildren<ConfirmDialog*>())
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        QTest::mouseClick(
            confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        if (!confirm) {
            ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
            EXPECT_EQ(navigator()->currentRoute(), QStringLiteral("/ingredient_cu"));
        }
    }
    ASSERT_TRUE(reaches(QStringLiteral("/ingredient_list")));
    EXPECT_FALSE(backendIngredient("Chili oil"));
}

// Numbers the record lacks open empty, not as 0; a text that is no number is refused under its
// field and nothing is sent until it is mended.
TEST_F(IngredientScreensTest, AMissingCostOpensEmptyAndATextThatIsNoNumberIsRefused)
{
    // This record has only a name, so cost, capacity and the other numbers are absent.
    const qint64 saffron = backend.add(restaurant, "ingredients", Json {{"name", "Saffron"}});
    openList();
    click("searchIngredients");
    QTest::keyClicks(find<QLineEdit>("searchQuery"), QStringLiteral("Saffron"));
    auto* results = find<RecordTableView>("searchResults");
    ASSERT_TRUE(test::waitUntil([&] { return results->model()->rowCount() == 1; }));
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
        results->visualRect(results->model()->index(0, 0)).center());
    ASSERT_TRUE(reaches(QStringLiteral("/ingredient_cu")));
    EXPECT_EQ(find<TextFieldWidget>("costField")->text(), QString());
    EXPECT_EQ(find<TextFieldWidget>("unitCapacityField")->text(), QString());

    // Two decimal points do not make a number.
    typeNumber("unitsPerBoxField", QStringLiteral("1.2.3"));
    // Cleared so that only requests made after the refused save are counted.
    backend.clearRequests();
    click("saveIngredient");
    EXPECT_EQ(find<TextFieldWidget>("unitsPerBoxField")->errorText(),
        QStringLiteral("Enter a valid number"));
    // A group separator is accepted, and 1,200 is stored as 1200.
    typeNumber("unitsPerBoxField", QStringLiteral("1,200"));
    click("saveIngredient");
    ASSERT_TRUE(reaches(QStringLiteral("/ingredient_list")));
    const std::string path = "/api/ingredients/" + std::to_string(saffron);
    // The refused save sent nothing, so there is exactly one POST for this record.
    ASSERT_EQ(requestsTo("POST", path).size(), 1u) << "only the mended save was sent";
    EXPECT_EQ(requestsTo("POST", path).front().json.value("units_per_box", -1.0), 1200.0);
}

TEST_F(IngredientScreensTest, SearchTextTravelsEncodedAndResultsFollowTheStore)
{
    openList();
    click("searchIngredients");
    // Cleared after the search opens, so only the searches sent while typing are counted.
    backend.clearRequests();
    // Each reserved query character appears once, so each one must be percent-encoded.
    QTest::keyClicks(find<QLineEdit>("searchQuery"), QStringLiteral("a+b&c=d#e"));
    ASSERT_TRUE(loaded());
    // The list shows the newest answer while earlier searches may still be on their way.
    settle();
    // One request per keystroke; the last text arrives whole.
    const auto sent = searchesSent();
    // The typed text has nine characters.
    EXPECT_GE(sent.size(), 9u) << "one request per keystroke";
    EXPECT_NE(std::find(sent.begin(), sent.end(), "a+b&c=d#e"), sent.end());
    bool encoded = false;
    for (const auto& request : requestsTo("GET", "/api/ingredients"))
        encoded |= request.rawQuery.find("search=a%2Bb%26c%3Dd%23e&") != std::string::npos;
    EXPECT_TRUE(encoded);

    QLineEdit* query = find<QLineEdit>("searchQuery");
    query->clear();
    QTest::keyClicks(query, QStringLiteral("Ingredient 7"));
    auto* results = find<RecordTableView>("searchResults");
    ASSERT_TRUE(test::waitUntil([&] { return results->model()->rowCount() == 1; }));
    // Column 1 shows the seeded quantity 7 with one decimal.
    EXPECT_EQ(results->model()->index(0, 1).data().toString(), QStringLiteral("7.0"));

    // An edit made elsewhere shows in the open search.
    auto changed = std::make_shared<Ingredient>(*store().ingredientsResponse()->data->front());
    changed->quantity = 8.5;
    store().setIngredient(changed);
    store().setIngredientActionType(QStringLiteral("update"));
    // The store's update must also refresh the rows of the open search.
    ASSERT_TRUE(test::await(store().update()).ok());
    ASSERT_TRUE(test::waitUntil(
        [&] { return results->model()->index(0, 1).data().toString() == QStringLiteral("8.5"); }));

    // The search stays on the list after the page closes, and is gone on the next visit.
    click("searchBack");
    // Closing the search page leaves its single result on the list.
    EXPECT_EQ(rowsShown(), 1);
    navigator()->pop();
    // Runs the pending deferred deletes, so the list page is destroyed before the store is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the list page is gone, the store holds neither a response nor a search.
    EXPECT_FALSE(store().ingredientsResponse());
    EXPECT_FALSE(store().getIngredientsParams().search);
}

TEST_F(IngredientScreensTest, WithoutUpdateRightNeitherLayoutOpensTheForm)
{
    openList();
    // The same store without the right to change ingredients.
    test::keepOnlyPermissions("restaurant", {QStringLiteral("view_ingredient")});

    // Both layouts are tried after the update right has been taken away with the list already
    // open.
    for (bool narrow : {false, true}) {
        SCOPED_TRACE(narrow);
        window->resize(narrow ? 800 : 1600, 720);
        // The layout follows the width: 800 is expected to give the narrow layout and 1600 the
        // wide one.
        ASSERT_TRUE(test::waitUntil([&] { return list()->narrow() == narrow; }));
        clickCell(0, 1);
        // The last column is taken as the actions column, and it is clicked only when the layout
        // shows it.
        const int actions = list()->model()->columnCount() - 1;
        if (!list()->isColumnHidden(actions))
            clickCell(0, actions);
        // Lets any navigation a click queued take place before the route is checked.
        test::processPending();
        EXPECT_EQ(navigator()->currentRoute(), QStringLiteral("/ingredient_list"));
    }
}
