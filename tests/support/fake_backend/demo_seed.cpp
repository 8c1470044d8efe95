/*
 * Builds a complete demo account in a fake back end: users, three stores with fixed ids, their
 * currencies, categories, products, customers, suppliers, ingredients, recipes, printers, tables,
 * stock movements and then open orders and past sales. Small builder functions return Json records
 * with the field set the back end's lists carry, and seedDemo hands them to backend.add, whose
 * returned ids later records refer to. Order matters throughout: the picture settings are set
 * before any product is built, printers before the categories that name them, ingredients before
 * the recipes that look them up, tables before the open orders matched to them, and customers
 * before the sales that pick them. The result is the owner's login.
 */
#include "support/fake_backend/demo_seed.h"

#include <cctype>
#include <filesystem>
#include <map>

#include "support/fake_backend/fake_backend.h"

namespace test {

namespace {

// Where the demo's product pictures are found and served; empty: no pictures.
struct Pictures {
    // Disk folder checked for a picture file; empty turns pictures off.
    std::string folder;
    // URL prefix of the served pictures, set by seedDemo from the back end's base URL.
    std::string baseUrl;
};
// A function-local static shared by every builder call; seedDemo overwrites both fields on each
// run, so a later run with an empty folder drops pictures again.
Pictures& pictures()
{
    static Pictures where;
    return where;
}

// Turns a product name into a file slug: letters and digits lowercased, each run of other
// characters becomes one dash, leading ones dropped. "Mineral Water 500ml" gives
// mineral-water-500ml.png, and "Paper Towels (6 rolls)" gives paper-towels-6-rolls-.png with a
// trailing dash. Returns null when pictures are off or no such file exists, otherwise a URL under
// /storage/demo/.
Json pictureOf(const std::string& name)
{
    if (pictures().folder.empty())
        return nullptr;
    std::string slug;
    for (const char c : name) {
        // The unsigned char cast keeps bytes above 127 from reaching isalnum and tolower as
        // negative values, which they are undefined for.
        if (std::isalnum(static_cast<unsigned char>(c)))
            slug += char(std::tolower(static_cast<unsigned char>(c)));
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    const std::string file = slug + ".png";
    // Checked on disk at build time, so a picture added to the folder later is not picked up by
    // products already seeded.
    if (!std::filesystem::exists(std::filesystem::path(pictures().folder) / file))
        return nullptr;
    return pictures().baseUrl + "/storage/demo/" + file;
}

// One currency record; rate is against the currency added with 1.0, and position says whether the
// symbol goes before or after the amount.
Json currency(
    const char* name, const char* code, const char* symbol, double rate, const char* position)
{
    return Json {{"name", name}, {"code", code}, {"symbol", symbol}, {"rate", rate},
        {"position", position}, {"created_at", nullptr}};
}

// A size or pack of a product, with a caller-chosen fixed id, stock quantity 0 and a conversion of
// 1.
Json variant(qint64 id, const char* name, const char* barcode, double price, double cost)
{
    return Json {{"id", id}, {"uuid", nullptr}, {"name", name}, {"barcode", barcode},
        {"price", price}, {"cost", cost}, {"qty_conversion", 1.0}, {"quantity", 0.0},
        {"is_sale", true}, {"is_purchase", true}};
}

// A stock product of type 1 with a low-stock mark of 5; with no variants passed it gets an empty
// array. image_url comes from pictureOf, so the picture settings must be in place before the first
// call.
Json product(const char* name, const char* barcode, double price, double cost, double quantity,
    qint64 categoryId, qint64 storeId, Json variants = Json::array())
{
    return Json {{"name", name}, {"description", nullptr}, {"image", nullptr},
        {"image_url", pictureOf(name)}, {"barcode", barcode}, {"price", price}, {"cost", cost},
        {"quantity", quantity}, {"notify_quantity", 5.0}, {"status", 1}, {"type", 1},
        {"uuid", nullptr}, {"store_id", storeId}, {"category_id", categoryId},
        {"items_per_box", 1.0}, {"sync_type", nullptr}, {"variants", std::move(variants)},
        {"product_ingredients", Json::array()}};
}

// A category with a product count of 0; printerId links it to a kitchen printer and displaysOnPos
// false hides it from the sale screen.
Json category(const char* name, Json description = nullptr, Json printerId = nullptr,
    bool displaysOnPos = true)
{
    return Json {{"name", name}, {"description", std::move(description)},
        {"displays_on_pos", displaysOnPos}, {"products_count", 0},
        {"printer_id", std::move(printerId)}};
}

// A customer record owned by user id 100; email may be null.
Json customer(const char* name, const char* phone, Json email, qint64 storeId)
{
    return Json {{"name", name}, {"email", email}, {"phone", phone}, {"address", "Phnom Penh"},
        {"avatar", nullptr}, {"avatar_url", nullptr}, {"status", 1}, {"uuid", nullptr},
        {"store_id", storeId}, {"sync_type", nullptr}, {"user_id", 100},
        {"user", Json {{"id", 100}, {"name", "Demo Owner"}}}};
}

Json supplier(const char* name, const char* phone, qint64 storeId)
{
    return Json {{"name", name}, {"phone", phone}, {"email", nullptr}, {"address", "Phnom Penh"},
        {"note", nullptr}, {"store_id", storeId}};
}

Json table(const char* name, qint64 persons, qint64 storeId)
{
    return Json {{"name", name}, {"note", nullptr}, {"person_count", persons}, {"status", true},
        {"store_id", storeId}};
}

// A store record without an id, which the caller sets. Its two payment methods, ids 1 and 2, are
// the ones seedPastSales points its payments at, and its added 10% VAT matches the tax every
// seeded order carries.
Json store(const char* name, const char* type, const char* phone, const char* address)
{
    return Json {{"name", name}, {"uuid", nullptr}, {"description", nullptr}, {"phone", phone},
        {"address", address}, {"image", nullptr}, {"image_url", nullptr}, {"status", 1},
        {"store_type", type}, {"send_daily_report_at", "21:00"}, {"auto_print_receipt", false},
        {"show_print_option", false},
        {"payment_methods",
            Json::array(
                {Json {{"id", 1}, {"title", "ABA Bank"}}, Json {{"id", 2}, {"title", "Card"}}})},
        {"tax_type", "added"}, {"tax_name", "VAT"}, {"tax_rate", 10.0},
        {"tax_description", nullptr}, {"bank_name", "ABA Bank"},
        {"bank_account_name", "Demo Owner"}, {"bank_account_number", "000 111 222"}};
}

// Currencies go in first: the store carries the primary and secondary ones.
void addCurrencies(FakeBackend& backend, qint64 storeId, Json& storeRecord)
{
    // backend.add returns each currency's new id, written back into the record so the store's
    // primary and secondary currency objects carry their ids.
    Json usd = currency("US Dollar", "USD", "$", 1.0, "before");
    Json khr = currency("Khmer Riel", "KHR", "\u17db", 4100.0, "after");
    usd["id"] = backend.add(storeId, "currencies", usd);
    khr["id"] = backend.add(storeId, "currencies", khr);
    storeRecord["primary_currency"] = usd;
    storeRecord["secondary_currency"] = khr;
}

// Dishes made from the kitchen's ingredients: a recipe for the dish and, for the curry, one per
// size. The back end files the sizes' lines under the product too.
void seedRecipes(FakeBackend& backend, qint64 storeId, qint64 food, qint64 beverages,
    const std::map<std::string, qint64>& ingredients)
{
    // ingredients.at throws std::out_of_range for a name not in the map, so every name used below
    // must be among the kitchen stock seeded first.
    const auto line = [&](const char* name, double quantity, Json variantId = nullptr) {
        return Json {{"ingredient_id", ingredients.at(name)}, {"ingredient_name", name},
            {"variant_id", variantId}, {"quantity", quantity}};
    };
    // Turns a stock product into a made-to-order dish: type 2, with barcode, cost, quantity and
    // low-stock mark cleared to null.
    const auto dish = [&](const char* name, double price, qint64 category) {
        Json p = product(name, "", price, 0.0, 0.0, category, storeId);
        p["type"] = 2;
        p["barcode"] = nullptr;
        p["cost"] = nullptr;
        p["quantity"] = nullptr;
        p["notify_quantity"] = nullptr;
        return p;
    };
    // Fixed ids, as the variants': the sizes' lines name their product.
    const qint64 curryId = 8001;
    Json curry = dish("Chicken Curry", 4.5, food);
    curry["id"] = curryId;
    curry["product_ingredients"] = Json::array({line("Chicken Breast", 150),
        line("Coconut Milk", 1), line("Lemongrass", 20), line("Jasmine Rice", 200)});
    // The sizes repeat the dish's recipe scaled up for Large; each of their lines carries its own
    // variant id.
    Json regular = variant(9020, "Regular", "", 4.5, 0.0);
    Json large = variant(9021, "Large", "", 6.0, 0.0);
    regular["product_ingredients"]
        = Json::array({line("Chicken Breast", 150, 9020), line("Coconut Milk", 1, 9020),
            line("Lemongrass", 20, 9020), line("Jasmine Rice", 200, 9020)});
    large["product_ingredients"]
        = Json::array({line("Chicken Breast", 220, 9021), line("Coconut Milk", 1.5, 9021),
            line("Lemongrass", 30, 9021), line("Jasmine Rice", 300, 9021)});
    // Sets product_id on the dish's lines and both sizes' lines before the sizes go into the
    // curry's variants, so the lines stored there already name the product.
    for (Json* lines : {&curry["product_ingredients"], &regular["product_ingredients"],
             &large["product_ingredients"]})
        for (Json& l : *lines)
            l["product_id"] = curryId;
    curry["variants"] = Json::array({regular, large});
    backend.add(storeId, "products", curry);

    // The tea gets no fixed id and no sizes, so only its own recipe lines are stored, without a
    // product_id.
    Json tea = dish("Iced Milk Tea", 2.0, beverages);
    tea["product_ingredients"] = Json::array(
        {line("Fresh Milk", 0.2), line("Palm Sugar", 25), line("Coconut Milk", 0.25)});
    backend.add(storeId, "products", tea);
}

// Deliveries and corrections of the mart's shelf stock, oldest first.
void seedStockMovements(FakeBackend& backend, qint64 storeId, qint64 userId)
{
    // Movements pick products by position in this list; with the mart's products in the order
    // seedDemo adds them, 0 is the water and 6 the paper towels.
    const std::vector<Json> products = backend.records(storeId, "products");
    const struct {
        size_t product;
        const char* operation;
        double quantity, cost;
        const char* note;
        const char* at;
    } moves[] = {
        {0, "add", 120, 0.25, "Weekly delivery", "2024-03-01 08:15:00"},
        {1, "add", 48, 0.7, "Weekly delivery", "2024-03-01 08:20:00"},
        {3, "add", 60, 0.55, nullptr, "2024-03-02 09:00:00"},
        {4, "defective", 2, 0.6, "Melted in the sun", "2024-03-03 14:30:00"},
        {5, "add", 24, 1.6, nullptr, "2024-03-04 10:05:00"},
        {0, "lost", 3, 0.25, "Count difference", "2024-03-05 18:40:00"},
        {6, "add", 15, 2.1, "Angkor Wholesale", "2024-03-06 08:00:00"},
        {2, "sale", 6, 0.9, "Office order", "2024-03-07 11:12:00"},
        {1, "use", 1, 0.7, "Staff tasting", "2024-03-08 16:45:00"},
        {3, "delete", 4, 0.55, "Expired", "2024-03-09 12:00:00"},
    };
    for (const auto& move : moves) {
        // A position past the end skips that movement rather than failing.
        if (move.product >= products.size())
            continue;
        const Json& product = products[move.product];
        // total_cost is quantity times unit cost, e.g. 120 at 0.25 gives 30; a null note stays
        // null and the whole product record is embedded.
        backend.add(storeId, "stocks",
            Json {{"product_id", product["id"]}, {"variant_id", nullptr},
                {"ingredient_id", nullptr}, {"operation", move.operation},
                {"quantity", move.quantity}, {"cost", move.cost},
                {"total_cost", move.quantity * move.cost},
                {"note", move.note ? Json(move.note) : Json()}, {"user_id", userId},
                {"created_at", move.at}, {"product", product}});
    }
}

} // namespace

// Fills the back end and returns the owner's email and password. It must run on a back end that
// has not been seeded, since the stores take fixed ids 1 to 3.
DemoAccount seedDemo(FakeBackend& backend, const std::string& picturesFolder)
{
    pictures().folder = picturesFolder;
    // chopped(4) drops the last four characters of the back end's base URL before picture paths
    // are appended.
    pictures().baseUrl = backend.baseUrl().chopped(4).toStdString();
    // Pictures are served only when a folder was given, matching pictureOf returning null
    // otherwise.
    if (!picturesFolder.empty())
        backend.servePictures(picturesFolder);
    const DemoAccount account {"owner@demo.test", "demo1234"};
    const qint64 owner = backend.addUser(Json {{"name", "Demo Owner"}, {"email", account.email},
                                             {"phone", "012345678"}, {"status", 1}},
        account.password);
    const qint64 cashier
        = backend.addUser(Json {{"name", "Sokha Cashier"}, {"email", "cashier@demo.test"},
                              {"phone", "011222333"}, {"status", 1}},
            "demo1234");
    const qint64 chef = backend.addUser(Json {{"name", "Dara Chef"}, {"email", "chef@demo.test"},
                                            {"phone", "010444555"}, {"status", 1}},
        "demo1234");
    const qint64 manager
        = backend.addUser(Json {{"name", "Vanna Manager"}, {"email", "manager@demo.test"},
                              {"phone", "015666777"}, {"status", 1}},
            "demo1234");
    // This user is made a member of no store.
    backend.addUser(Json {{"name", "Free Agent"}, {"email", "free@demo.test"},
                        {"phone", "017888999"}, {"status", 1}},
        "demo1234");
    const qint64 admin = backend.addUser(Json {{"name", "Lina Admin"}, {"email", "admin@demo.test"},
                                             {"phone", "016121314"}, {"status", 1}},
        "demo1234");

    // Ids are fixed so that the currencies can be stored under their store before it exists.
    const qint64 martId = 1;
    const qint64 restaurantId = 2;
    const qint64 coffeeId = 3;

    Json mart = store("Demo Mart", "mart", "023 456 789", "Street 271, Phnom Penh");
    mart["description"] = "Groceries and household goods";
    mart["id"] = martId;
    // Currencies are stored and copied into the store record before addStore, so the store is
    // created already carrying them.
    addCurrencies(backend, martId, mart);
    backend.addStore(mart, owner);
    // The owner gets every store through addStore; other users join each store with a role.
    backend.addMember(martId, cashier, "sale");
    backend.addMember(martId, manager, "manager");
    backend.addMember(martId, admin, "admin");
    backend.addMember(martId, chef, "chef");

    Json restaurant
        = store("Demo Restaurant", "restaurant", "023 987 654", "Riverside, Phnom Penh");
    restaurant["id"] = restaurantId;
    addCurrencies(backend, restaurantId, restaurant);
    backend.addStore(restaurant, owner);
    backend.addMember(restaurantId, cashier, "sale");
    backend.addMember(restaurantId, chef, "chef");

    Json coffee = store("Demo Coffee", "coffee", "023 555 010", "Street 240, Phnom Penh");
    coffee["id"] = coffeeId;
    addCurrencies(backend, coffeeId, coffee);
    backend.addStore(coffee, owner);
    backend.addMember(coffeeId, cashier, "sale");
    backend.addMember(coffeeId, chef, "chef");

    // The returned category ids are what the products below file themselves under.
    const qint64 drinks = backend.add(martId, "categories", category("Drinks"));
    const qint64 snacks = backend.add(martId, "categories", category("Snacks"));
    const qint64 household
        = backend.add(martId, "categories", category("Household", "Cleaning and paper"));
    backend.add(martId, "categories", category("Frozen food", "Ice cream and frozen meals"));
    backend.add(martId, "products",
        product("Mineral Water 500ml", "8850001000011", 0.5, 0.25, 120, drinks, martId));
    backend.add(martId, "products",
        product("Iced Coffee Can", "8850001000028", 1.25, 0.7, 48, drinks, martId));
    backend.add(martId, "products",
        product("Orange Juice", "8850001000035", 1.5, 0.9, 30, drinks, martId,
            Json::array({variant(9001, "Small", "8850001000042", 1.5, 0.9),
                variant(9002, "Large", "8850001000059", 2.5, 1.4)})));
    backend.add(martId, "products",
        product("Potato Chips", "8850002000010", 1.0, 0.55, 60, snacks, martId));
    backend.add(
        martId, "products", product("Chocolate Bar", "8850002000027", 1.2, 0.6, 3, snacks, martId));
    backend.add(martId, "products",
        product("Dish Soap", "8850003000019", 2.75, 1.6, 24, household, martId));
    backend.add(martId, "products",
        product("Paper Towels", "8850003000026", 3.5, 2.1, 15, household, martId,
            Json::array({variant(9003, "2 rolls", "8850003000033", 3.5, 2.1),
                variant(9004, "6 rolls", "8850003000040", 9.0, 5.5)})));
    backend.add(
        martId, "products", product("Green Tea", "8850001000066", 0.8, 0.4, 72, drinks, martId));
    backend.add(
        martId, "products", product("Energy Drink", "8850001000073", 1.1, 0.6, 4, drinks, martId));
    backend.add(martId, "products",
        product("Soy Milk", "8850001000080", 0.9, 0.45, 36, drinks, martId,
            Json::array({variant(9011, "Plain", "8850001000097", 0.9, 0.45),
                variant(9012, "Chocolate", "8850001000103", 1.0, 0.5)})));
    backend.add(martId, "products",
        product("Instant Noodles", "8850002000034", 0.45, 0.25, 200, snacks, martId));
    backend.add(
        martId, "products", product("Rice 5kg", "8850002000041", 6.5, 5.2, 25, snacks, martId));
    backend.add(
        martId, "products", product("Fish Sauce", "8850002000058", 1.6, 0.9, 40, snacks, martId));
    backend.add(
        martId, "products", product("Peanuts", "8850002000065", 0.7, 0.35, 50, snacks, martId));
    backend.add(martId, "products",
        product("Toothpaste", "8850003000057", 1.9, 1.1, 30, household, martId));
    backend.add(martId, "products",
        product("Shampoo", "8850003000064", 3.2, 1.9, 18, household, martId,
            Json::array({variant(9013, "200ml", "8850003000071", 3.2, 1.9),
                variant(9014, "400ml", "8850003000088", 5.5, 3.3)})));
    backend.add(martId, "products",
        product("Batteries AA", "8850003000095", 2.4, 1.5, 2, household, martId));
    // More of the mart's shelves: a pack in three sizes, a few running low or out.
    const struct {
        const char* name;
        const char* barcode;
        double price, cost, quantity;
        qint64 category;
    } shelves[] = {
        {"Drinking Yoghurt", "8850001000141", 0.8, 0.4, 18, drinks},
        {"Rice Crackers", "8850002000089", 1.3, 0.7, 2, snacks},
        {"Dried Mango", "8850002000096", 2.4, 1.5, 33, snacks},
        {"Laundry Powder 1kg", "8850003000125", 4.25, 2.9, 12, household},
        {"Bath Soap", "8850003000132", 0.75, 0.4, 80, household},
        {"Trash Bags", "8850003000149", 2.2, 1.3, 0, household},
    };
    for (const auto& item : shelves)
        backend.add(martId, "products",
            product(item.name, item.barcode, item.price, item.cost, item.quantity, item.category,
                martId));
    backend.add(martId, "products",
        product("Bottled Water Pack", "8850001000158", 2.8, 1.7, 40, drinks, martId,
            Json::array({variant(9015, "6 bottles", "8850001000165", 2.8, 1.7),
                variant(9016, "12 bottles", "8850001000172", 5.2, 3.2),
                variant(9017, "24 bottles", "8850001000189", 9.8, 6.0)})));
    // A product in no store and no category, added to the back end's shared catalogue.
    backend.addGlobalProduct(product("Sparkling Water 330ml", "4000000000017", 0.9, 0.5, 0, 0, 0));

    // The restaurant's kitchen printers come first: its categories name them. They sit on
    // loopback ports where nothing listens, so the demo never reaches into a real network and a
    // kitchen ticket shows what a missed printer looks like.
    const qint64 kitchen = backend.add(restaurantId, "printers",
        Json {{"name", "Kitchen"}, {"device_name", "kitchen-01"}, {"address", "127.0.0.1"},
            {"port", "9101"}, {"type", "network"}, {"store_id", restaurantId}});
    const qint64 bar = backend.add(restaurantId, "printers",
        Json {{"name", "Bar"}, {"device_name", "bar-01"}, {"address", "127.0.0.1"},
            {"port", "9102"}, {"type", "network"}, {"store_id", restaurantId}});
    const qint64 food
        = backend.add(restaurantId, "categories", category("Food", "Rice and curry", kitchen));
    const qint64 beverages = backend.add(
        restaurantId, "categories", category("Beverages", "Coffee, juice, coconut", bar));
    backend.add(restaurantId, "categories", category("Soups", "Served hot", kitchen));
    backend.add(restaurantId, "categories", category("Desserts"));
    // Hidden from the sale screen and linked to no printer.
    backend.add(
        restaurantId, "categories", category("Staff meals", "Not for sale", nullptr, false));
    backend.add(restaurantId, "products",
        product("Fried Rice", "2000000000015", 3.5, 1.2, 100, food, restaurantId));
    backend.add(restaurantId, "products",
        product("Beef Lok Lak", "2000000000022", 5.5, 2.4, 100, food, restaurantId));
    backend.add(restaurantId, "products",
        product("Fish Amok", "2000000000039", 6.0, 2.8, 100, food, restaurantId));
    backend.add(restaurantId, "products",
        product("Iced Latte", "2000000000046", 2.5, 0.8, 100, beverages, restaurantId,
            Json::array({variant(9005, "Regular", "2000000000053", 2.5, 0.8),
                variant(9006, "Large", "2000000000060", 3.0, 1.0)})));
    backend.add(restaurantId, "products",
        product("Fresh Coconut", "2000000000077", 1.75, 0.6, 40, beverages, restaurantId));

    const qint64 hot = backend.add(coffeeId, "categories", category("Hot drinks"));
    const qint64 iced = backend.add(coffeeId, "categories", category("Iced drinks"));
    const qint64 bakery = backend.add(coffeeId, "categories", category("Bakery"));
    backend.add(coffeeId, "products",
        product("Latte", "3000000000014", 2.75, 0.8, 100, hot, coffeeId,
            Json::array({variant(9007, "Regular", "3000000000021", 2.75, 0.8),
                variant(9008, "Large", "3000000000038", 3.25, 1.0)})));
    backend.add(coffeeId, "products",
        product("Cappuccino", "3000000000045", 2.75, 0.8, 100, hot, coffeeId));
    backend.add(coffeeId, "products",
        product("Matcha Latte", "3000000000052", 3.5, 1.1, 100, hot, coffeeId));
    backend.add(coffeeId, "products",
        product("Iced Americano", "3000000000069", 2.25, 0.6, 100, iced, coffeeId));
    backend.add(coffeeId, "products",
        product("Butter Croissant", "3000000000076", 2.0, 0.9, 24, bakery, coffeeId));

    // Every store gets the same six customers; seedPastSales reads the mart's first three by
    // position.
    for (const qint64 storeId : {martId, restaurantId, coffeeId}) {
        backend.add(storeId, "customers",
            customer("Chan Sophea", "012111222", "sophea@example.com", storeId));
        backend.add(storeId, "customers", customer("Lim Bora", "093333444", nullptr, storeId));
        backend.add(
            storeId, "customers", customer("Keo Malis", "088555666", "malis@example.com", storeId));
        backend.add(storeId, "customers", customer("Sok Dara", "097 456 1122", nullptr, storeId));
        backend.add(storeId, "customers",
            customer("Heng Vanna", "015 880 234", "vanna.heng@example.com", storeId));
        backend.add(storeId, "customers",
            customer("Pich Sreymom", "070 212 909", "sreymom@example.com", storeId));
        backend.add(storeId, "suppliers", supplier("Angkor Wholesale", "023 111 000", storeId));
        backend.add(storeId, "suppliers", supplier("Mekong Beverages", "023 222 000", storeId));
        // Each store also gets a coffee bean ingredient; the restaurant's kitchen stock below is
        // added after it.
        backend.add(storeId, "ingredients",
            Json {{"name", "Coffee Beans"}, {"quantity", 12.0}, {"cost", 9.5},
                {"units_per_box", 1.0}, {"unit_capacity", 1000.0}, {"store_id", storeId}});
    }
    // The restaurant's kitchen stock.
    const struct {
        const char* name;
        double quantity, cost, unitsPerBox, unitCapacity;
    } stock[] = {
        {"Jasmine Rice", 48.0, 18.5, 1.0, 25000.0},
        {"Chicken Breast", 14.5, 4.2, 1.0, 1000.0},
        {"Fish Sauce", 36.0, 1.8, 12.0, 700.0},
        {"Palm Sugar", 9.0, 2.25, 1.0, 1000.0},
        {"Lemongrass", 3.5, 0.9, 1.0, 500.0},
        {"Coconut Milk", 60.0, 1.1, 24.0, 400.0},
        {"Fresh Milk", 22.0, 1.6, 12.0, 1000.0},
    };
    // Maps each kitchen ingredient name to its new id so the recipes can refer to them.
    std::map<std::string, qint64> ingredientIds;
    for (const auto& item : stock)
        ingredientIds[item.name] = backend.add(restaurantId, "ingredients",
            Json {{"name", item.name}, {"quantity", item.quantity}, {"cost", item.cost},
                {"units_per_box", item.unitsPerBox}, {"unit_capacity", item.unitCapacity},
                {"store_id", restaurantId}});
    // Must follow the ingredients, since the recipe lines look their ids up by name.
    seedRecipes(backend, restaurantId, food, beverages, ingredientIds);
    // Must follow the mart's products, which the movements pick by position; the owner is recorded
    // as the user who made them.
    seedStockMovements(backend, martId, owner);

    // Tables 1 to 4 seat 2 and 5 to 8 seat 4; the generated names are the ones the open orders
    // match.
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "Table " + std::to_string(i);
        backend.add(restaurantId, "tables", table(name.c_str(), i <= 4 ? 2 : 4, restaurantId));
    }
    Json terrace = table("Terrace", 6, restaurantId);
    terrace["note"] = "By the river";
    backend.add(restaurantId, "tables", terrace);
    Json vip = table("VIP room", 10, restaurantId);
    vip["note"] = "Book ahead";
    backend.add(restaurantId, "tables", vip);
    Json closed = table("Rooftop", 8, restaurantId);
    closed["note"] = "Closed in the rainy season";
    closed["status"] = false;
    // A table kept in the list but switched off.
    backend.add(restaurantId, "tables", closed);
    // Added after the store records were built, so these stay extra currencies and never become a
    // store's primary or secondary one.
    for (const qint64 storeId : {martId, restaurantId, coffeeId}) {
        backend.add(storeId, "currencies", currency("Thai Baht", "THB", "\u0e3f", 35.5, "before"));
        backend.add(storeId, "currencies", currency("Euro", "EUR", "\u20ac", 0.92, "before"));
    }
    // Runs after the tables exist so the restaurant's orders find theirs; the two users given are
    // rotated over the orders as waiters.
    seedOpenOrders(backend, restaurantId, coffeeId,
        {Json {{"id", cashier}, {"name", "Sokha Cashier"}},
            Json {{"id", owner}, {"name", "Demo Owner"}}});
    // The trading history the reports show.
    const std::vector<Json> sellers {Json {{"id", cashier}, {"name", "Sokha Cashier"}},
        Json {{"id", manager}, {"name", "Vanna Manager"}},
        Json {{"id", owner}, {"name", "Demo Owner"}}};
    seedSalesHistory(backend, martId, sellers, 200000);
    seedSalesHistory(backend, restaurantId, sellers, 300000);
    seedSalesHistory(backend, coffeeId, sellers, 400000);
    seedStockHistory(backend, martId, false, 42, sellers);
    seedStockHistory(backend, restaurantId, true, 42, sellers);
    seedStockHistory(backend, restaurantId, false, 42, sellers);
    // The mart's past sales rotate over these three users, and they pick customers from the mart's
    // list seeded above.
    seedPastSales(backend, martId,
        {Json {{"id", cashier}, {"name", "Sokha Cashier"}},
            Json {{"id", owner}, {"name", "Demo Owner"}},
            Json {{"id", manager}, {"name", "Vanna Manager"}}});
    return account;
}

} // namespace test
