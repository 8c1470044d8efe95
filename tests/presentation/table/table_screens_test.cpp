/*
 * Drives the table screens of a signed-in restaurant through the real UI against a fake backend,
 * covering listing, creating, editing, deleting, permission gating and the home tile. Before each
 * test the fixture seeds three tables through backend.add. Helpers open the list and wait for it
 * to fill, read cells by column key through the list's model, and read the for-sale list straight
 * from the TableStore. Each test enters the restaurant first, then clicks and types, and checks
 * both what the screens show and the requests the backend recorded.
 */
#include "presentation/signed_in_fixture.h"

#include <QCheckBox>

#include "core/widgets/app_bar.h"
#include "core/widgets/screen.h"
#include "presentation/table/store/table_store.h"

// A restaurant with three tables, one out of service.
class TableScreensTest : public SignedInStoreTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The restaurant id is kept so each test can enter it and address its tables.
        restaurant = addOwnStore("Noodle House", "restaurant");
        // Tests reach Old bar as terrace + 2, so this relies on the backend giving ids in the
        // order the rows are added.
        terrace = backend.add(restaurant, "tables",
            Json {{"name", "Terrace 1"}, {"person_count", 4}, {"note", "By the river"},
                {"status", true}});
        backend.add(restaurant, "tables",
            Json {{"name", "Terrace 2"}, {"person_count", 2}, {"note", nullptr}, {"status", true}});
        // Old bar has no status field, so its form shows unticked and it is left out of the tables
        // for sale.
        backend.add(restaurant, "tables", Json {{"name", "Old bar"}, {"person_count", 6}});
    }

    TableStore& store() const { return locator.get<TableStore>(); }
    RecordTableView* list() const { return find<RecordTableView>("tableList"); }
    int rowsShown() const { return list()->model()->rowCount(); }
    int column(const char* key) const
    {
        // qobject_cast yields null for any other model type, so this helper assumes the list's
        // model derives from RecordModelBase.
        return qobject_cast<RecordModelBase*>(list()->model())->columnOf(QString::fromLatin1(key));
    }
    QString cell(int row, const char* key) const
    {
        return list()->model()->index(row, column(key)).data().toString();
    }
    void openList(int rows = 3)
    {
        openFromHome(Routes::tableList);
        // Waiting on both the store's loading flag and the row count avoids reading a half-filled
        // model. Because this is ASSERT_TRUE inside a void helper, a failure only returns from the
        // helper and the test goes on.
        ASSERT_TRUE(test::waitUntil([&] { return !store().loading() && rowsShown() == rows; }));
    }
    QStringList tablesForSale()
    {
        // This asks the store directly rather than reading any screen, so it checks what a sale
        // picker would be offered. A table without a name shows as an empty string.
        const TableList tables = test::await(locator.get<TableStore>().getSaleTables());
        QStringList names;
        for (const auto& table : tables)
            names << table->name.value_or(QString());
        return names;
    }

    qint64 restaurant = 0;
    qint64 terrace = 0;
};

TEST_F(TableScreensTest, ListShowsEveryTableAndTheSalePickerSeesANewActiveOne)
{
    enter(restaurant);
    openList();
    EXPECT_EQ(
        qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Table list (3/3)"));
    EXPECT_EQ(cell(0, "table_name"), QStringLiteral("Terrace 1"));
    EXPECT_EQ(cell(0, "person_count"), QStringLiteral("4"));
    // Terrace 2 has a null note, which the list shows as a dash.
    EXPECT_EQ(cell(1, "note"), QStringLiteral("-"));
    // The list must ask for every table, not only those for sale.
    EXPECT_EQ(requestsTo("GET", "/api/tables").back().rawQuery.find("for_sale=false")
            != std::string::npos,
        true);
    EXPECT_EQ(
        tablesForSale(), (QStringList {QStringLiteral("Terrace 1"), QStringLiteral("Terrace 2")}));

    click("addTable");
    ASSERT_TRUE(reaches(Routes::tableCu));
    EXPECT_EQ(qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Create table"));
    EXPECT_TRUE(find<QCheckBox>("activeBox")->isChecked());
    EXPECT_FALSE(find<QWidget>("deleteButton")->isVisible());
    click("saveButton");
    EXPECT_EQ(find<TextFieldWidget>("tableNameField")->errorText(),
        QStringLiteral("Table name is required"));
    // Typing 26 characters leaves 25, which shows the field caps its length at 25.
    type("tableNameField", QString(26, u'T'));
    EXPECT_EQ(find<TextFieldWidget>("tableNameField")->text().size(), 25);
    type("tableNameField", QStringLiteral("Garden 5"));
    type("personCountField", QStringLiteral("8"));
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::tableList));
    const auto posts = requestsTo("POST", "/api/tables");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts.front().json.value("name", std::string()), "Garden 5");
    EXPECT_EQ(posts.front().json.value("person_count", qint64(0)), 8);
    // The default of "x" makes this fail if note is missing, so it proves that an empty note is
    // sent as an empty string.
    EXPECT_EQ(posts.front().json.value("note", std::string("x")), "");
    // The active box starts ticked on create, so status goes out true.
    EXPECT_EQ(posts.front().json.value("status", false), true);
    ASSERT_TRUE(test::waitUntil([&] { return rowsShown() == 4; }));
    EXPECT_TRUE(tablesForSale().contains(QStringLiteral("Garden 5")));
}

TEST_F(TableScreensTest, UpdateWritesTheRowAndPersonCountsThatAreNoNumberSendZero)
{
    enter(restaurant);
    openList();
    // The wide table's edit button.
    clickCell(list(), 0, column("actions"));
    ASSERT_TRUE(reaches(Routes::tableCu));
    EXPECT_EQ(find<TextFieldWidget>("personCountField")->text(), QStringLiteral("4"));
    EXPECT_EQ(find<TextFieldWidget>("noteField")->text(), QStringLiteral("By the river"));
    // Both an empty count and one that does not parse as a number must be sent as 0.
    for (const char* count : {"", "4a"}) {
        SCOPED_TRACE(count);
        backend.clearRequests();
        typeInto("personCountField", QString::fromLatin1(count));
        // The click lands 8 pixels in from the left so it hits the check indicator. Each pass
        // flips the box: the first pass unticks it and the second ticks it again.
        QTest::mouseClick(find<QCheckBox>("activeBox"), Qt::LeftButton, {},
            QPoint(8, find<QCheckBox>("activeBox")->height() / 2));
        click("saveButton");
        ASSERT_TRUE(reaches(Routes::tableList));
        // The edit targets the first seeded table by the id that backend.add returned.
        const auto puts = requestsTo("PUT", "/api/tables/" + std::to_string(terrace));
        ASSERT_EQ(puts.size(), 1u);
        EXPECT_EQ(puts.front().json.value("person_count", qint64(-1)), 0);
        ASSERT_TRUE(test::waitUntil([&] { return !store().loading() && rowsShown() == 3; }));
        // The form is opened again for the next pass, and also for the check after the loop.
        clickCell(list(), 0, column("table_name"));
        ASSERT_TRUE(reaches(Routes::tableCu));
    }
    // Ticked off, then on again: in service once more.
    EXPECT_TRUE(find<QCheckBox>("activeBox")->isChecked());
    const std::optional<Json> stored = backendRecord(restaurant, "tables", "Terrace 1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("status", false), true);
}

TEST_F(TableScreensTest, DeleteAsksFirstAndFailuresKeepTheFormOpen)
{
    enter(restaurant);
    openList();
    // Row 2 is Old bar, the table with no status.
    clickCell(list(), 2, column("table_name"));
    ASSERT_TRUE(reaches(Routes::tableCu));
    EXPECT_FALSE(find<QCheckBox>("activeBox")->isChecked()) << "no status shows unticked";
    click("deleteButton");
    answerConfirm(false);
    // Declining the confirmation must send no request at all.
    EXPECT_TRUE(requestsTo("DELETE", "/api/tables/" + std::to_string(terrace + 2)).empty());

    // A single validation failure on the delete path makes the server's message show while the
    // form stays open.
    backend.setFailure({.kind = test::Failure::Kind::Validation,
        .message = "The table has open orders.",
        .pathContains = "/api/tables/",
        .times = 1});
    click("deleteButton");
    answerConfirm(true);
    EXPECT_TRUE(showsBanner(QStringLiteral("The table has open orders.")));
    EXPECT_EQ(navigator()->currentRoute(), Routes::tableCu);

    click("deleteButton");
    answerConfirm(true);
    ASSERT_TRUE(reaches(Routes::tableList));
    // Two requests: the failed one and the successful one. The declined attempt sent none.
    EXPECT_EQ(requestsTo("DELETE", "/api/tables/" + std::to_string(terrace + 2)).size(), 2u);
    EXPECT_FALSE(backendRecord(restaurant, "tables", "Old bar"));
    ASSERT_TRUE(test::waitUntil([&] { return rowsShown() == 2; }));
}

TEST_F(TableScreensTest, RightsGateAddEditAndDeleteOnEveryLayout)
{
    enter(restaurant);
    openList();
    onlyPermissions("restaurant", {QStringLiteral("view_table"), QStringLiteral("update_table")});
    // The screen is popped and opened again so it is rebuilt with the narrowed rights.
    navigator()->pop();
    openList();
    EXPECT_EQ(screen()->findChild<QWidget*>(QStringLiteral("addTable")), nullptr);
    clickCell(list(), 0, column("table_name"));
    ASSERT_TRUE(reaches(Routes::tableCu));
    EXPECT_FALSE(find<QWidget>("deleteButton")->isVisible());
    navigator()->pop();

    onlyPermissions("restaurant", {QStringLiteral("view_table")});
    for (bool narrow : {false, true}) {
        SCOPED_TRACE(narrow);
        // 900 and 1600 pixels select the narrow and wide layouts. The narrow layout may hide the
        // actions column, so that column is clicked only when it is shown.
        window->resize(narrow ? 900 : 1600, 720);
        ASSERT_TRUE(test::waitUntil([&] { return list()->narrow() == narrow; }));
        clickCell(list(), 0, column("table_name"));
        if (!list()->isColumnHidden(column("actions")))
            clickCell(list(), 0, column("actions"));
        settle();
        // With view rights alone, neither the name cell nor the actions cell may open the form.
        EXPECT_EQ(navigator()->currentRoute(), Routes::tableList);
    }
}

TEST_F(TableScreensTest, TheHomeTileIsOfferedToRestaurantsOnly)
{
    // storeId is the signed-in fixture's own store, not the seeded restaurant.
    enter(storeId);
    EXPECT_EQ(tileOf(Routes::tableList), nullptr);
}

TEST_F(TableScreensTest, OpeningAsksOnceAndAnAbandonedEditLeavesTheRow)
{
    enter(restaurant);
    // Clearing first means the count below covers only the opening of the list.
    backend.clearRequests();
    openList();
    // Pending work is flushed so that a late second fetch would still be counted.
    test::processPending();
    EXPECT_EQ(requestsTo("GET", "/api/tables").size(), 1u);

    clickCell(list(), 0, column("table_name"));
    ASSERT_TRUE(reaches(Routes::tableCu));
    typeInto("tableNameField", QStringLiteral("Renamed"));
    backend.setFailure({.kind = test::Failure::Kind::Validation,
        .message = "The name is taken.",
        .pathContains = "/api/tables/",
        .times = 1});
    click("saveButton");
    ASSERT_TRUE(showsBanner(QStringLiteral("The name is taken.")));
    navigator()->pop();
    ASSERT_TRUE(reaches(Routes::tableList));
    // After a failed save the row keeps its old name even though the form had been edited.
    EXPECT_EQ(cell(0, "table_name"), QStringLiteral("Terrace 1"));

    // Stored: the row shows the new name once the list is read again.
    clickCell(list(), 0, column("table_name"));
    ASSERT_TRUE(reaches(Routes::tableCu));
    EXPECT_EQ(find<TextFieldWidget>("tableNameField")->text(), QStringLiteral("Terrace 1"));
    typeInto("tableNameField", QStringLiteral("Renamed"));
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::tableList));
    EXPECT_TRUE(
        test::waitUntil([&] { return cell(0, "table_name") == QStringLiteral("Renamed"); }));
}
