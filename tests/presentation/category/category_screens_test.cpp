/*
 * Drives the category list and create/edit screens end to end against a fake back end, in a
 * signed-in session. The fixture seeds a restaurant with two network printers, one without a name,
 * and three categories; only Food has a printer and a product. Each test enters the store and
 * opens the list, then waits until the store stops loading with the expected row count. It then
 * clicks cells and buttons and checks the results two ways: on screen, through the record model's
 * columns, and on the back end, through stored records and recorded requests.
 */
#include "presentation/signed_in_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "core/widgets/app_bar.h"
#include "core/widgets/screen.h"
#include "presentation/category/store/category_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/product/store/product_store.h"

// A restaurant with two kitchen printers and three categories, one kept off the sale screen.
class CategoryScreensTest : public SignedInStoreTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        restaurant = addOwnStore("Noodle House", "restaurant");
        kitchen = backend.add(restaurant, "printers",
            Json {{"name", "Kitchen"}, {"device_name", "kitchen-01"}, {"address", "10.0.0.50"},
                {"port", "9100"}, {"type", "network"}});
        // The bar printer's name is null, so the printer choice is expected to show its device
        // name "bar-01" instead.
        bar = backend.add(restaurant, "printers",
            Json {{"name", nullptr}, {"device_name", "bar-01"}, {"address", "10.0.0.51"},
                {"port", "9100"}, {"type", "network"}});
        food = backend.add(restaurant, "categories",
            Json {{"name", "Food"}, {"description", "Rice"}, {"displays_on_pos", true},
                {"printer_id", kitchen}});
        backend.add(restaurant, "categories",
            Json {{"name", "Drinks"}, {"description", nullptr}, {"displays_on_pos", true}});
        // Staff meals has neither a description nor a displays_on_pos flag, which makes it the
        // category the sale screen leaves out.
        backend.add(restaurant, "categories", Json {{"name", "Staff meals"}});
        backend.add(restaurant, "products",
            Json {{"name", "Fried Rice"}, {"price", 3.5}, {"status", 1}, {"type", 1},
                {"category_id", food}});
    }

    CategoryStore& store() const { return locator.get<CategoryStore>(); }
    RecordTableView* list() const { return find<RecordTableView>("categoryList"); }
    int rowsShown() const { return list()->model()->rowCount(); }
    // Reads a cell's display text by column key rather than by position, since the columns shown
    // differ per store type; a key the model lacks gives -1, as the mart test expects for
    // printer_name.
    QString cell(int row, const char* key) const
    {
        auto* model = qobject_cast<RecordModelBase*>(list()->model());
        return model->index(row, model->columnOf(QString::fromLatin1(key))).data().toString();
    }
    int column(const char* key) const
    {
        return qobject_cast<RecordModelBase*>(list()->model())->columnOf(QString::fromLatin1(key));
    }
    void openList()
    {
        openFromHome(Routes::categoryList);
        // Three rows are the seeded categories; waiting for loading to end as well keeps the check
        // from passing on a copy shown before the server answers.
        ASSERT_TRUE(test::waitUntil([&] { return !store().loading() && rowsShown() == 3; }));
    }

    // Ids handed out by the fake back end in SetUp, used to address records and request paths.
    qint64 restaurant = 0;
    qint64 kitchen = 0;
    qint64 bar = 0;
    qint64 food = 0;
};

TEST_F(CategoryScreensTest, ListShowsTheServersCategoriesWithPrintersAndPosFlags)
{
    enter(restaurant);
    // A category added on the back end after the store was entered: the local copy is shown
    // first, then the server's list replaces it.
    backend.add(restaurant, "categories", Json {{"name", "Desserts"}, {"displays_on_pos", true}});
    openFromHome(Routes::categoryList);
    // Four rows means the three seeded categories plus Desserts, so passing here shows that the
    // server's list has replaced the local copy.
    ASSERT_TRUE(test::waitUntil([&] { return !store().loading() && rowsShown() == 4; }));
    EXPECT_EQ(
        qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Category list (4/4)"));
    EXPECT_EQ(cell(0, "n_o"), QStringLiteral("1"));
    EXPECT_EQ(cell(0, "printer_name"), QStringLiteral("Kitchen(10.0.0.50)"));
    EXPECT_EQ(cell(0, "products_count"), QStringLiteral("1"));
    EXPECT_EQ(cell(1, "printer_name"), QStringLiteral("-"));
    EXPECT_EQ(cell(1, "description"), QStringLiteral("-"));
    const auto model = list()->model();
    // The flag column is drawn as an icon in the decoration role rather than as text.
    EXPECT_FALSE(model->index(2, column("displays_on_pos")).data(Qt::DecorationRole).isNull());

    // The sale screen offers only the categories shown on it.
    CategoryStore& categories = store();
    test::await(categories.getSaleCategories());
    ASSERT_TRUE(test::waitUntil([&] {
        const auto& response = categories.saleCategories();
        return response && response->data && response->data->size() == 4;
    }));
    QStringList chips;
    // Staff meals is expected to be absent from the chips because it has no displays_on_pos flag,
    // while "all" comes first.
    for (const auto& category : categories.saleCategories()->getCategoriesWithAll())
        chips << category->name.value_or(QString());
    EXPECT_EQ(chips,
        (QStringList {QStringLiteral("all"), QStringLiteral("Food"), QStringLiteral("Drinks"),
            QStringLiteral("Desserts")}));

    // Leaving the list drops its rows.
    navigator()->pop();
    // Runs deferred deletes now so the popped screen is really destroyed, which is what the next
    // check expects to have cleared the store's response.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(store().categoriesResponse());
}

TEST_F(CategoryScreensTest, ChosenPrinterIsStoredAndPrintsTheCategorysKitchenLines)
{
    enter(restaurant);
    openList();
    // The table's edit button on the first row.
    clickCell(list(), 0, column("actions"));
    ASSERT_TRUE(reaches(Routes::categoryCu));
    auto* printers = find<QComboBox>("printerChoice");
    // Three entries: "No printer" first, then the two seeded printers in order.
    ASSERT_TRUE(test::waitUntil([&] { return printers->isVisible() && printers->count() == 3; }));
    EXPECT_EQ(printers->currentText(), QStringLiteral("Kitchen"));
    EXPECT_EQ(printers->itemText(0), QStringLiteral("No printer"));
    EXPECT_EQ(printers->itemText(2), QStringLiteral("bar-01")) << "device name for no name";
    EXPECT_EQ(find<TextFieldWidget>("categoryNameField")->text(), QStringLiteral("Food"));
    EXPECT_TRUE(find<QCheckBox>("displaysOnPosBox")->isChecked());

    printers->setCurrentIndex(2);
    // setCurrentIndex alone emits no activated signal, so the test raises it by hand as a user's
    // pick would.
    emit printers->activated(2);
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::categoryList));
    std::optional<Json> saved = backendRecord(restaurant, "categories", "Food");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("printer_id", qint64(0)), bar);
    // Exactly one PUT goes to Food's id; its body carries "printer" as null, while the choice
    // itself travels as printer_id, as the stored record above shows.
    const auto puts = requestsTo("PUT", "/api/categories/" + std::to_string(food));
    ASSERT_EQ(puts.size(), 1u);
    ASSERT_TRUE(puts.front().json.contains("printer"));
    EXPECT_TRUE(puts.front().json.at("printer").is_null()) << "the printer goes by its id";
    // The list reloads after a save, so the first row's printer cell turns into the bar printer's
    // device name and address.
    ASSERT_TRUE(test::waitUntil(
        [&] { return cell(0, "printer_name") == QStringLiteral("bar-01(10.0.0.51)"); }));

    // A kitchen ticket line of the category's product goes to that printer.
    ProductStore& catalogue = locator.get<ProductStore>();
    std::shared_ptr<Product> rice;
    test::await(catalogue.getSaleProducts());
    // Polls the sale products until one whose category's printer sits at the bar address appears;
    // Fried Rice is the only product in Food.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto& products = catalogue.saleProducts();
        if (!products || !products->data)
            return false;
        for (const auto& product : *products->data)
            if (product->category && product->category->printer
                && product->category->printer->address == QStringLiteral("10.0.0.51"))
                rice = product;
        return rice != nullptr;
    }));
    SaleStore& sale = locator.get<SaleStore>();
    sale.addToCart(rice);
    ASSERT_TRUE(sale.newOrder()->items && !sale.newOrder()->items->empty());
    // The cart line copies the address of its category's printer, which is where its kitchen
    // ticket is sent.
    EXPECT_EQ(sale.newOrder()->items->back()->printerAddress, QStringLiteral("10.0.0.51"));

    // "No printer" sends the category without one.
    clickCell(list(), 0, column("name"));
    ASSERT_TRUE(reaches(Routes::categoryCu));
    printers = find<QComboBox>("printerChoice");
    ASSERT_TRUE(test::waitUntil([&] { return printers->count() == 3; }));
    printers->setCurrentIndex(0);
    emit printers->activated(0);
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::categoryList));
    saved = backendRecord(restaurant, "categories", "Food");
    ASSERT_TRUE(saved);
    // Index 0 is "No printer", which stores printer_id as null.
    EXPECT_TRUE(saved->at("printer_id").is_null());
}

TEST_F(CategoryScreensTest, CreateValidatesThenDeleteAsksFirst)
{
    enter(restaurant);
    openList();
    click("addCategory");
    ASSERT_TRUE(reaches(Routes::categoryCu));
    EXPECT_EQ(
        qobject_cast<Screen*>(screen())->appBar()->title(), QStringLiteral("Create category"));
    EXPECT_TRUE(find<QCheckBox>("displaysOnPosBox")->isChecked());
    // A new category has nothing to delete, so the button is hidden.
    EXPECT_FALSE(find<QWidget>("deleteButton")->isVisible());
    click("saveButton");
    EXPECT_EQ(find<TextFieldWidget>("categoryNameField")->errorText(),
        QStringLiteral("Category name is required"));
    // An empty name stops the save on the form, before any request is made.
    EXPECT_TRUE(requestsTo("POST", "/api/categories").empty());

    type("categoryNameField", QString(26, u'x'));
    // The name field holds at most 25 characters: 26 typed x's are cut to 25.
    EXPECT_EQ(find<TextFieldWidget>("categoryNameField")->text().size(), 25);
    type("categoryNameField", QStringLiteral("Noodles"));
    type("descriptionField", QStringLiteral("Wok dishes"));
    // Clicking at x=8, halfway down, hits the check indicator; the box starts checked, so this
    // click clears it and the record is created with displays_on_pos false.
    QTest::mouseClick(find<QCheckBox>("displaysOnPosBox"), Qt::LeftButton, {},
        QPoint(8, find<QCheckBox>("displaysOnPosBox")->height() / 2));
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::categoryList));
    const std::optional<Json> created = backendRecord(restaurant, "categories", "Noodles");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->value("description", std::string()), "Wok dishes");
    EXPECT_EQ(created->value("displays_on_pos", true), false);
    EXPECT_TRUE(created->at("printer_id").is_null());
    ASSERT_TRUE(test::waitUntil([&] { return rowsShown() == 4; }));

    // Delete it: a cancel keeps it, a confirm removes it and closes the form.
    clickCell(list(), 3, column("name"));
    ASSERT_TRUE(reaches(Routes::categoryCu));
    EXPECT_FALSE(find<QCheckBox>("displaysOnPosBox")->isChecked());
    ASSERT_TRUE(find<QWidget>("deleteButton")->isVisible());
    click("deleteButton");
    // Cancelling the confirmation leaves the form open and the record on the server.
    answerConfirm(false);
    EXPECT_EQ(navigator()->currentRoute(), Routes::categoryCu);
    EXPECT_TRUE(backendRecord(restaurant, "categories", "Noodles"));
    click("deleteButton");
    answerConfirm(true);
    ASSERT_TRUE(reaches(Routes::categoryList));
    EXPECT_FALSE(backendRecord(restaurant, "categories", "Noodles"));
    ASSERT_TRUE(test::waitUntil([&] { return rowsShown() == 3; }));
}

TEST_F(CategoryScreensTest, RefusedSaveKeepsTheFormOpenWithTheBanner)
{
    enter(restaurant);
    openList();
    clickCell(list(), 1, column("name"));
    ASSERT_TRUE(reaches(Routes::categoryCu));
    type("categoryNameField", QStringLiteral("Cold drinks"));
    // The validation failure applies to requests whose path contains /api/categories/, which the
    // edit's PUT to /api/categories/<id> does.
    backend.setFailure({.kind = test::Failure::Kind::Validation,
        .message = "The name has already been taken.",
        .pathContains = "/api/categories/"});
    click("saveButton");
    EXPECT_TRUE(showsBanner(QStringLiteral("The name has already been taken.")));
    EXPECT_EQ(navigator()->currentRoute(), Routes::categoryCu);
    // The refused save keeps the typed name, so nothing the user entered is lost.
    EXPECT_EQ(find<TextFieldWidget>("categoryNameField")->text(), QStringLiteral("Cold drinks"));
}

TEST_F(CategoryScreensTest, AFocusedListDrawsNoBoxAroundItsCurrentCell)
{
    enter(restaurant);
    openList();
    // A wide window gives the wide layout, in which a row spans several cells.
    window->resize(1600, 720);
    ASSERT_TRUE(test::waitUntil([&] { return !list()->narrow(); }));
    // Grabs the whole first row across the viewport width, so a box drawn around any cell of it
    // would change the image.
    const auto firstRow = [&] {
        QRect row = list()->visualRect(list()->model()->index(0, 0));
        row.setLeft(0);
        row.setRight(list()->viewport()->width() - 1);
        return list()->viewport()->grab(row).toImage();
    };
    const QImage unfocused = firstRow();
    // Tabbing into the list makes its first cell the current one, without selecting it.
    list()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return list()->hasFocus(); }));
    ASSERT_EQ(list()->currentIndex().row(), 0);
    // Pixel equality means that focusing drew nothing around the current cell.
    EXPECT_EQ(firstRow(), unfocused) << "the focused list marks its first cell";
}

TEST_F(CategoryScreensTest, WithoutRightsNeitherLayoutEditsAndThereIsNoAddButton)
{
    enter(restaurant);
    openList();
    // Cuts the rights to view only, then leaves and reopens the list so it is rebuilt with them;
    // the add button is then never created.
    onlyPermissions("restaurant", {QStringLiteral("view_category")});
    navigator()->pop();
    openList();
    EXPECT_EQ(screen()->findChild<QWidget*>(QStringLiteral("addCategory")), nullptr);
    // Each layout is tried, 1600 wide and 900 narrow; the narrow one may hide the actions column,
    // so that column is clicked only when it is shown.
    for (bool narrow : {false, true}) {
        SCOPED_TRACE(narrow);
        window->resize(narrow ? 900 : 1600, 720);
        ASSERT_TRUE(test::waitUntil([&] { return list()->narrow() == narrow; }));
        clickCell(list(), 0, column("name"));
        if (!list()->isColumnHidden(column("actions")))
            clickCell(list(), 0, column("actions"));
        settle();
        // Neither click may open the form.
        EXPECT_EQ(navigator()->currentRoute(), Routes::categoryList);
    }
}

TEST_F(CategoryScreensTest, OutsideRestaurantsNoPrinterAndSavingKeepsIt)
{
    const qint64 mart = addOwnStore("Corner Two", "mart");
    backend.add(mart, "printers", Json {{"name", "Kitchen"}, {"address", "10.0.0.9"}});
    // printer_id 77 is set directly rather than taken from the printer added above.
    backend.add(mart, "categories", Json {{"name", "Soap"}, {"printer_id", 77}});
    enter(mart);
    openFromHome(Routes::categoryList);
    ASSERT_TRUE(test::waitUntil([&] { return !store().loading() && rowsShown() == 1; }));
    // Outside restaurants the list has no printer column at all.
    EXPECT_EQ(column("printer_name"), -1);
    clickCell(list(), 0, column("name"));
    ASSERT_TRUE(reaches(Routes::categoryCu));
    settle();
    EXPECT_FALSE(find<QComboBox>("printerChoice")->isVisible());
    // Soap has no displays_on_pos flag, which the form shows unchecked.
    EXPECT_FALSE(find<QCheckBox>("displaysOnPosBox")->isChecked()) << "unset shows cleared";
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::categoryList));
    const std::optional<Json> saved = backendRecord(mart, "categories", "Soap");
    ASSERT_TRUE(saved);
    // The printer choice is hidden here, so saving is expected to leave printer_id at 77 rather
    // than clear it.
    EXPECT_EQ(saved->value("printer_id", qint64(0)), 77);
}
