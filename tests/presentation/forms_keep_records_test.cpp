// Opening a record's form and saving it untouched sends exactly what the back end holds: texts
// past a field's typing limit stay whole, numbers keep every decimal.

#include <functional>

#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>

#include "domain/entities/ingredient.h"
#include "domain/entities/supplier.h"
#include "domain/entities/table_model.h"
#include "presentation/category/category_cu_screen.h"
#include "presentation/category/store/category_store.h"
#include "presentation/currency/currency_screens.h"
#include "presentation/currency/store/currency_store.h"
#include "presentation/customer/customer_cu_screen.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/ingredient/ingredient_cu_screen.h"
#include "presentation/ingredient/store/ingredient_store.h"
#include "presentation/product/catalogue_fixture.h"
#include "presentation/product/product_cu_screen.h"
#include "presentation/product/store/product_store.h"
#include "presentation/supplier/store/supplier_store.h"
#include "presentation/supplier/supplier_screens.h"
#include "presentation/table/store/table_store.h"
#include "presentation/table/table_screens.h"
#include "support/await.h"

namespace {

// Shared long texts, reused across cases so one value is checked in every form that shows it. The
// trailing counts are the string lengths, each meant to exceed a typing limit.
const std::string longName = "Phnom Penh Fresh Market Co. Ltd"; // 31 characters
const std::string longEmail = "chanthy.chea274@example.com"; // 27 characters
const std::string longNote = "Window seats by the river, quiet"; // 32 characters

struct KeptRecordCase {
    // Used as the SCOPED_TRACE label. The value "product" also switches on the variant checks.
    const char* form;
    // The record as the back end holds it; "id" 71 in every case.
    Json stored;
    // Puts the record into its store as the list does and builds the form.
    std::function<QWidget*(const Json&)> open;
    // objectName of the button that click() looks up inside the form.
    const char* saveButton;
    // Every path ends in the record id 71, so the save must be an update of the stored record
    // rather than a create.
    std::string path;
    // The keys whose sent values must equal the stored ones.
    std::vector<std::string> keys;
};

// The value a request carried for `key`: from a JSON body, or a multipart text field, read as
// a number where the stored value is one (as the back end reads it).
Json sentValue(const test::RecordedRequest& request, const std::string& key, const Json& stored)
{
    // A JSON body is read as it is, so its numbers and booleans keep their JSON types.
    if (request.json.is_object())
        return request.json.value(key, Json());
    // Otherwise the request is multipart. A missing part yields a null Json, which fails any
    // comparison with a stored value.
    const test::RecordedPart* part = request.part(key);
    if (!part)
        return Json();
    // A multipart boolean is text: "1" and "true" read as true, anything else as false.
    if (stored.is_boolean())
        return Json(part->content == "1" || part->content == "true");
    // parse is called with no callback and exceptions off, so non-JSON text yields a discarded
    // value instead of throwing. For example, "2.456" parses to the number 2.456, while "USD$"
    // does not.
    const Json number = Json::parse(part->content, nullptr, false);
    // A parsed number is used only when the stored value is a number, so a text field whose
    // content happens to parse as a number still compares as a string.
    return stored.is_number() && number.is_number() ? number : Json(part->content);
}

std::vector<KeptRecordCase> keptRecordCases()
{
    // Casts each screen to a plain QWidget pointer so all openers share one return type for the
    // std::function.
    const auto build = [](auto* screen) -> QWidget* { return screen; };
    // The product holds a 25-digit barcode, a 1100-character description and values with more than
    // two decimals, such as cost 0.0012. Any rounding or cutting on the way out therefore shows as
    // a mismatch.
    return {
        {"product",
            Json {{"id", 71}, {"name", longName}, {"barcode", "8850999123456789012345678"},
                {"description", std::string(1100, 'd')}, {"price", 2.456}, {"cost", 0.0012},
                {"quantity", 0.125}, {"notify_quantity", 1.005}, {"type", 1}, {"status", 1},
                {"variants",
                    Json::array({Json {{"id", 9}, {"name", "Large family size bottle 1.5L"},
                        {"barcode", "12345678901234567890123456"}, {"price", 2.456},
                        {"cost", 0.0012}, {"qty_conversion", 0.125}, {"is_sale", true}}})}},
            [build](const Json& j) {
                // Each opener sets the record on its store, and for most forms the action type
                // "update", before constructing the screen, so the form is built with the record
                // already in place.
                auto& store = locator.get<ProductStore>();
                store.setProduct(std::make_shared<Product>(Product::fromJson(j)));
                store.setProductActionType(QStringLiteral("update"));
                return build(new ProductCUScreen);
            },
            "save", "/api/products/71",
            {"name", "barcode", "description", "price", "cost", "quantity", "notify_quantity"}},
        {"category",
            Json {{"id", 71}, {"name", "Tea & Juice from the mountains"},
                {"description", "Cold drinks, pressed every morning"}},
            [build](const Json& j) {
                auto& store = locator.get<CategoryStore>();
                store.setCategory(std::make_shared<Category>(Category::fromJson(j)));
                store.setCategoryActionType(QStringLiteral("update"));
                return build(new CategoryCUScreen);
            },
            "saveButton", "/api/categories/71", {"name", "description"}},
        {"ingredient",
            Json {{"id", 71}, {"name", "Jasmine green tea leaves, loose"}, {"cost", 0.0012},
                {"units_per_box", 12.125}, {"unit_capacity", 0.333}},
            [build](const Json& j) {
                auto& store = locator.get<IngredientStore>();
                store.setIngredient(std::make_shared<Ingredient>(Ingredient::fromJson(j)));
                store.setIngredientActionType(QStringLiteral("update"));
                return build(new IngredientCUScreen);
            },
            "saveIngredient", "/api/ingredients/71",
            {"name", "cost", "units_per_box", "unit_capacity"}},
        {"customer",
            Json {{"id", 71}, {"uuid", "c-71"}, {"name", longName}, {"email", longEmail},
                {"phone", "+855 12 345 678 ext. 9012"},
                {"address", "No. 12, Street 278, Boeung Keng Kang"}},
            [build](const Json& j) {
                auto& store = locator.get<CustomerStore>();
                store.setCustomer(std::make_shared<Customer>(Customer::fromJson(j)));
                store.setCustomerActionType(QStringLiteral("update"));
                return build(new CustomerCUScreen);
            },
            "saveButton", "/api/customers/71", {"name", "email", "phone", "address"}},
        {"supplier",
            Json {{"id", 71}, {"name", longName}, {"email", longEmail}, {"phone", "023 456 789"},
                {"address", "Russian Federation Blvd, Phnom Penh"}},
            [build](const Json& j) {
                auto& store = locator.get<SupplierStore>();
                store.setSupplier(std::make_shared<Supplier>(Supplier::fromJson(j)));
                store.setSupplierActionType(QStringLiteral("update"));
                return build(new SupplierCUScreen);
            },
            "saveButton", "/api/suppliers/71", {"name", "email", "phone", "address"}},
        {"table",
            Json {{"id", 71}, {"name", "Terrace by the river, left"}, {"note", longNote},
                {"person_count", 4}, {"status", true}},
            [build](const Json& j) {
                auto& store = locator.get<TableStore>();
                store.setTable(std::make_shared<TableModel>(TableModel::fromJson(j)));
                store.setTableActionType(QStringLiteral("update"));
                return build(new TableCUScreen);
            },
            "saveButton", "/api/tables/71", {"name", "note", "person_count", "status"}},
        {"currency",
            Json {{"id", 71}, {"name", "United States dollar (cash)"}, {"code", "USD$"},
                {"symbol", "US$"}, {"rate", 4100.125}, {"position", "before"}},
            [build](const Json& j) {
                // The currency opener sets only the record; no action type is set on the currency
                // store.
                locator.get<CurrencyStore>().setCurrency(
                    std::make_shared<Currency>(Currency::fromJson(j)));
                return build(new CurrencyCUScreen);
            },
            "saveButton", "/api/currencies/71", {"name", "code", "symbol", "rate", "position"}},
    };
}

class FormsKeepRecordsTest : public CatalogueScreenTest {
protected:
    // Scans every recorded request and keeps the last non-GET one whose path matches exactly, so a
    // later write overrides an earlier one. Returns empty when none matches.
    std::optional<test::RecordedRequest> lastWriteTo(const std::string& path) const
    {
        std::optional<test::RecordedRequest> found;
        for (const auto& request : backend.requests())
            if (request.method != "GET" && request.path == path)
                found = request;
        return found;
    }
};

TEST_F(FormsKeepRecordsTest, AnUntouchedSaveSendsExactlyTheStoredValues)
{
    for (const KeptRecordCase& c : keptRecordCases()) {
        SCOPED_TRACE(c.form);
        // All cases run in one test, so the requests are cleared first to keep an earlier form's
        // write from being found.
        backend.clearRequests();
        // The unique_ptr deletes the form at the end of each iteration, so forms do not pile up
        // across cases.
        std::unique_ptr<QWidget> form(c.open(c.stored));
        form->resize(900, 1000);
        form->show();
        click(form.get(), c.saveButton);
        // The save is asynchronous, so the test waits until a write to the case's path is
        // recorded.
        ASSERT_TRUE(test::waitUntil([&] { return lastWriteTo(c.path).has_value(); }));
        const test::RecordedRequest sent = *lastWriteTo(c.path);
        for (const std::string& key : c.keys)
            EXPECT_EQ(sentValue(sent, key, c.stored.at(key)), c.stored.at(key)) << key;
        if (std::string(c.form) == "product") {
            // Variants may come as an array in a JSON body or as one multipart part holding JSON
            // text. A missing part parses "null", which is not an array.
            const Json variants = sent.json.is_object()
                ? sent.json.value("variants", Json())
                : Json::parse(sent.part("variants") ? sent.part("variants")->content : "null",
                    nullptr, false);
            // Only the first stored variant is compared; the product case stores just one.
            const Json& stored = c.stored.at("variants")[0];
            // When neither form gives a non-empty array, the variant is read from bracketed
            // multipart fields such as variants[0][price].
            if (variants.is_array() && !variants.empty()) {
                for (const char* key : {"name", "barcode", "price", "cost", "qty_conversion"})
                    EXPECT_EQ(variants[0].value(key, Json()), stored.at(key)) << key;
            } else {
                for (const char* key : {"name", "barcode", "price", "cost", "qty_conversion"})
                    EXPECT_EQ(
                        sentValue(sent, std::string("variants[0][") + key + "]", stored.at(key)),
                        stored.at(key))
                        << key;
            }
        }
    }
}

// A number field takes no value a price, cost or quantity cannot sensibly hold.
TEST_F(FormsKeepRecordsTest, NumbersPastTheLargestAreRefusedWithAMessage)
{
    auto& store = locator.get<IngredientStore>();
    // An empty ingredient with action type "create" makes the save go to the collection path
    // /api/ingredients, which lastWriteTo watches.
    store.setIngredient(std::make_shared<Ingredient>());
    store.setIngredientActionType(QStringLiteral("create"));
    IngredientCUScreen form;
    form.show();
    type(&form, "ingredientNameField", QStringLiteral("Sugar"));
    // Cost and units per box exceed the 999,999,999,999 limit that the message names, while
    // capacity is exactly that limit.
    type(&form, "costField", QStringLiteral("100000000000000000000"));
    type(&form, "unitsPerBoxField", QStringLiteral("9007199254740993"));
    type(&form, "unitCapacityField", QStringLiteral("999999999999"));
    click(&form, "saveIngredient");
    EXPECT_EQ(child<TextFieldWidget>(&form, "costField")->errorText(),
        QStringLiteral("The number is too large (at most 999,999,999,999)"));
    EXPECT_FALSE(child<TextFieldWidget>(&form, "unitsPerBoxField")->errorText().isEmpty());
    // A value equal to the limit is accepted, so the bound is inclusive.
    EXPECT_TRUE(child<TextFieldWidget>(&form, "unitCapacityField")->errorText().isEmpty());
    // A single refused field blocks the whole save, so no write reaches the create path.
    EXPECT_FALSE(lastWriteTo("/api/ingredients").has_value()) << "nothing is sent";

    // Correcting only the two refused fields lets the save go through, with capacity still at the
    // limit and sent as the number 999999999999.
    type(&form, "costField", QStringLiteral("0.5"));
    type(&form, "unitsPerBoxField", QStringLiteral("12"));
    click(&form, "saveIngredient");
    ASSERT_TRUE(test::waitUntil([&] { return lastWriteTo("/api/ingredients").has_value(); }));
    EXPECT_EQ(lastWriteTo("/api/ingredients")->json.value("unit_capacity", 0.0), 999999999999.0);
    EXPECT_TRUE(child<TextFieldWidget>(&form, "costField")->errorText().isEmpty());
}

// A name holding "&" reads as it is on a button: no letter becomes a shortcut.
TEST_F(FormsKeepRecordsTest, AnAmpersandInANameStaysOnTheExtractFromButton)
{
    auto source = std::make_shared<Product>();
    source->id = 5;
    // A single & in a Qt button label normally marks the next letter as a keyboard shortcut.
    source->name = QStringLiteral("Tea & Juice");
    auto product = std::make_shared<Product>();
    product->id = 6;
    product->type = 1;
    product->name = QStringLiteral("Iced tea");
    product->extractFrom = source;
    product->extractFromId = 5;
    auto& store = locator.get<ProductStore>();
    store.setProduct(product);
    store.setProductActionType(QStringLiteral("update"));
    ProductCUScreen form;
    form.show();
    auto* button = child<QPushButton>(&form, "extract_from");
    ASSERT_NE(button, nullptr);
    // mnemonic returns an empty sequence when the label has no lone & before a letter, which holds
    // when each & in the name is written as &&.
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty()) << button->text().toStdString();
    // Undoing the doubling must give back the stored name at the end of the label.
    EXPECT_TRUE(button->text()
                    .replace(QStringLiteral("&&"), QStringLiteral("&"))
                    .endsWith(QStringLiteral("Tea & Juice")));
}

} // namespace
