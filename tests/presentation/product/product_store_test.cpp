/*
 * Tests for ProductStore, run against the fixture's fake back end and local repository.
 * ProductStoreOver builds one use case per store operation over a single repository and hands them
 * to a new store. The fixture rebuilds that store whenever it switches between offline and online.
 * Each test drives the store only through its public calls, then checks three things: rows shown,
 * requests the back end recorded, and messages left in the store's ErrorStore. The store's own
 * ErrorStore keeps these messages apart from other tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "data/repository_fixture.h"
#include "domain/entities/ingredient.h"
#include "presentation/product/product_scan.h"
#include "presentation/product/store/product_store.h"

namespace {

// A product store over the fixture's repository, built as the object graph builds it.
class ProductStoreOver {
public:
    // Members are initialised in declaration order, and store is declared after every use case, so
    // each use case is already constructed when the store's constructor receives it.
    explicit ProductStoreOver(ProductRepository& repository)
        : m_getProducts(repository), m_getProductsLocal(repository), m_sync(repository),
          m_insert(repository), m_update(repository), m_remove(repository), m_global(repository),
          m_barcode(repository), m_byId(repository), m_ingredients(repository),
          store(
              {
                  .getProducts = m_getProducts,
                  .getProductsLocal = m_getProductsLocal,
                  .syncProducts = m_sync,
                  .insert = m_insert,
                  .update = m_update,
                  .remove = m_remove,
                  .getGlobalProductByBarcode = m_global,
                  .findProductByBarcode = m_barcode,
                  .findProductById = m_byId,
                  .updateProductIngredient = m_ingredients,
              },
              std::make_unique<ErrorStore>())
    { }

private:
    // Each use case takes the same repository reference, so all of them read and write the same
    // local table and back end.
    GetProductsUseCase m_getProducts;
    GetProductsLocalUseCase m_getProductsLocal;
    SyncProductsUseCase m_sync;
    InsertProductUseCase m_insert;
    UpdateProductUseCase m_update;
    DeleteProductUseCase m_remove;
    GetGlobalProductByBarcodeUseCase m_global;
    FindProductByBarcodeUseCase m_barcode;
    FindProductByIdUseCase m_byId;
    UpdateProductIngredientUseCase m_ingredients;

public:
    // Being the last member, the store is destroyed before the use cases it was built from.
    ProductStore store;
};

// Each test gets a fresh fixture, so seeded records, recorded requests and the store never carry
// over between tests.
class ProductStoreTest : public test::RepositoryFixture {
protected:
    // The first store is built in whatever connection state the base fixture starts in.
    ProductStoreTest() { rebuildStore(); }
    // Resetting here runs before the base fixture's destructor, so the store and its use cases are
    // gone before the base class tears anything down.
    ~ProductStoreTest() override { over.reset(); }

    void rebuildStore() { over = std::make_unique<ProductStoreOver>(*productRepository); }
    // The old store is dropped before the connection changes, and a new one is built afterwards so
    // it starts over the changed repository with empty state.
    void offline()
    {
        over.reset();
        goOffline();
        rebuildStore();
    }
    // Same order as offline(): drop, reconnect to the fake back end's base URL, rebuild.
    void online()
    {
        over.reset();
        connect(backend.baseUrl());
        rebuildStore();
    }
    // Valid only while over is set, which every helper restores before returning.
    ProductStore& store() { return over->store; }

    // With count 3 this adds "Item 1" to "Item 3" priced 1.5, 3.0 and 4.5, with uuids "uuid-1" to
    // "uuid-3" and one shared updated_at.
    void seedBackend(int count)
    {
        for (int i = 1; i <= count; ++i) {
            backend.add(storeId, "products",
                Json {{"name", "Item " + std::to_string(i)}, {"price", 1.5 * i}, {"status", 1},
                    {"type", 1}, {"uuid", "uuid-" + std::to_string(i)},
                    {"updated_at", "2026-01-01 10:00:00"}});
        }
    }
    // Waits for the back-end request that getProducts left running.
    void settleLoad()
    {
        // A failed ASSERT inside a void helper only returns from the helper; the caller goes on
        // after the fatal failure is recorded.
        ASSERT_TRUE(test::waitUntil([&] { return !store().loading(); }));
    }
    // Returns 0 when no response or no data has arrived yet, so it can be read before any load.
    size_t rows()
    {
        const auto& response = store().productsResponse();
        return response && response->data ? response->data->size() : 0;
    }
    // Matches method and path exactly; results keep the recorded order, so back() is the latest
    // such request.
    std::vector<test::RecordedRequest> requestsTo(
        const std::string& method, const std::string& path)
    {
        std::vector<test::RecordedRequest> found;
        for (const auto& r : backend.requests()) {
            if (r.method == method && r.path == path)
                found.push_back(r);
        }
        return found;
    }

    std::unique_ptr<ProductStoreOver> over;
};

TEST_F(ProductStoreTest, FirstPageShowsLocalRowsAtOnceThenTheBackEndsPage)
{
    seedBackend(25);
    test::await(productRepository->insert(Product::fromJson(
        Json {{"name", "Local only"}, {"uuid", "local-1"}, {"status", 1}, {"type", 1}})));
    // The back end now holds 26 products: the 25 seeded plus the pushed local one.
    online(); // the offline insert above was pushed; drop what the push asked

    test::await(store().getProducts(1));
    // The local page is in place before the back end answers.
    ASSERT_TRUE(store().productsResponse());
    // Recorded from the local page so the back end's answer can be shown to leave it unchanged.
    const auto localCount = store().productsResponse()->localCount;
    settleLoad();
    // The back end pages by 20, so page 1 holds 20 of the 26 records.
    EXPECT_EQ(rows(), 20u); // the back end's first page
    EXPECT_EQ(store().productsResponse()->localCount, localCount);
    EXPECT_TRUE(store().errorStore().errorMessage().isEmpty());

    test::await(store().getProducts(2));
    settleLoad();
    // Page 2 brings the remaining 6, giving 20 + 6 = 26.
    EXPECT_EQ(rows(), 26u) << "page 2 is appended to page 1";
    // The newest products GET is the page 2 request.
    const auto query = requestsTo("GET", "/api/products").back().rawQuery;
    EXPECT_NE(query.find("page=2"), std::string::npos) << query;
}

TEST_F(ProductStoreTest, OfflineTheLocalPagesShowAndTheFailureIsTold)
{
    seedBackend(60);
    test::await(store().syncProducts()); // the whole catalogue into the local table
    // The local table may still be filling after the sync's await returns, so the test polls until
    // all 60 rows are there before going offline.
    ASSERT_TRUE(test::waitUntil([&] { return localCount("products") == 60; }));
    offline();

    test::await(store().getProducts(1));
    // Offline, the local page size is 50, so page 1 shows 50 of the 60 synced rows.
    EXPECT_EQ(rows(), 50u);
    settleLoad();
    EXPECT_EQ(rows(), 50u) << "the local page stays";
    // The failed back-end request is reported through the error store while the local rows stay
    // shown.
    EXPECT_FALSE(store().errorStore().errorMessage().isEmpty());

    test::await(store().getProducts(2));
    settleLoad();
    // Page 2 appends the remaining 10 local rows: 50 + 10 = 60.
    EXPECT_EQ(rows(), 60u) << "the local second page is appended";
}

// The sale screen's grid follows an in-store sync, as the scans that read the new copy do, and
// keeps its search.
TEST_F(ProductStoreTest, TheSaleGridFollowsAnInStoreSync)
{
    seedBackend(3);
    test::await(store().syncProducts());
    test::await(store().getSaleProducts(QStringLiteral("Item 2")));
    // Yields the single grid row only when loading has finished and exactly one row is shown;
    // otherwise nullptr, so the waits never match a partial or stale grid.
    const auto shown = [&]() -> std::shared_ptr<Product> {
        const auto& grid = store().saleProducts();
        if (store().loadingSaleProducts() || !grid || !grid->data || grid->data->size() != 1)
            return nullptr;
        return grid->data->front();
    };
    ASSERT_TRUE(test::waitUntil([&] { return shown() != nullptr; }));
    ASSERT_EQ(shown()->name, QStringLiteral("Item 2"));

    // Finds the back-end id of "Item 2" by name; it stays 0 if no record matches.
    qint64 id = 0;
    for (const Json& record : backend.records(storeId, "products"))
        if (record["name"] == "Item 2")
            id = record["id"].get<qint64>();
    // The edit is made on the back end only; the grid can learn of it solely through the following
    // sync.
    backend.edit(storeId, "products", id, Json {{"name", "Item 2 renamed"}, {"price", 9.5}});
    test::await(store().syncProducts());

    ASSERT_TRUE(test::waitUntil(
        [&] { return shown() && shown()->name == QStringLiteral("Item 2 renamed"); }));
    EXPECT_EQ(shown()->price, 9.5);
}

TEST_F(ProductStoreTest, SearchWithoutPageKeepsThePageAndTravelsEncoded)
{
    seedBackend(3);
    // Only 3 products exist, so page 3 is past the end, but the requested page is still kept in
    // the parameters.
    test::await(store().getProducts(3));
    settleLoad();
    // A nullopt page means "keep the current page", so only the search changes.
    test::await(store().getProducts(std::nullopt, QStringLiteral("a&b c+d")));
    settleLoad();
    EXPECT_EQ(store().getProductsParams().page, 3);
    const auto query = requestsTo("GET", "/api/products").back().rawQuery;
    // Form-style encoding: "&" becomes %26, the space becomes "+" and "+" becomes %2B.
    EXPECT_NE(query.find("search=a%26b+c%2Bd"), std::string::npos) << query;
    EXPECT_NE(query.find("page=3"), std::string::npos) << query;
}

TEST_F(ProductStoreTest, BarcodeLookUpFindsOwnAndVariantCodes)
{
    backend.add(storeId, "products",
        Json {{"name", "Latte"}, {"barcode", "111"}, {"uuid", "latte"}, {"status", 1},
            {"variants", Json::array({Json {{"id", 7}, {"name", "Large"}, {"barcode", "222"}}})}});
    test::await(store().getProducts(1));
    settleLoad();

    // One table drives all codes: a null found means the lookup must throw.
    struct Case {
        const char* code;
        const char* found; // nullptr: not found
    };
    for (const Case& c : {Case {"111", "Latte"}, Case {"222", "Latte"}, Case {"999", nullptr}}) {
        SCOPED_TRACE(c.code);
        // A found code that throws fails through EXPECT_FALSE in the catch; a not-found code that
        // returns fails through ASSERT_TRUE.
        try {
            const Product p
                = test::await(store().findProductByBarcode(QString::fromLatin1(c.code)));
            ASSERT_TRUE(c.found);
            EXPECT_EQ(p.name, QString::fromLatin1(c.found));
        } catch (const std::exception& e) {
            EXPECT_FALSE(c.found);
            // The exception text is compared exactly, so changing the message breaks this test.
            EXPECT_STREQ(e.what(), "Product not found");
        }
    }
}

// What a scanned code does on the sale screen and the stock adjustment: a product with a code
// of its own goes to the cart, one found only through a variant's code (an empty own code is
// none) does nothing, and an unknown code offers to create a product.
TEST_F(ProductStoreTest, AScanFindsAProductAndChoosesTheVariantOfItsCode)
{
    // Builds a variant record with an id, a name and its own barcode.
    const auto variant = [](int id, const char* name, const char* code) {
        return Json {{"id", id}, {"name", name}, {"barcode", code}};
    };
    backend.add(storeId, "products",
        Json {{"name", "Latte"}, {"barcode", "111"}, {"uuid", "latte"}, {"status", 1},
            {"variants", Json::array({variant(7, "Small", "221"), variant(8, "Large", "222")})}});
    backend.add(storeId, "products",
        Json {{"name", "Tea"}, {"barcode", ""}, {"uuid", "tea"}, {"status", 1},
            {"variants", Json::array({variant(9, "Cup", "333")})}});
    backend.add(storeId, "products",
        Json {{"name", "Mocha"}, {"uuid", "mocha"}, {"status", 1},
            {"variants", Json::array({variant(10, "Cup", "444")})}});
    test::await(store().getProducts(1));
    settleLoad();

    using Kind = productScan::Match::Kind;
    struct Case {
        const char* code;
        Kind kind;
        const char* chosen; // the variant chosen before the dialog; nullptr: none
    };
    // 111 is Latte's own code, so no variant is chosen. 222 is Large's code. Tea's empty own code
    // and Mocha's missing one both make their variant codes variantOnly.
    for (const Case& c : {Case {"111", Kind::product, nullptr},
             Case {"222", Kind::product, "Large"}, Case {"333", Kind::variantOnly, nullptr},
             Case {"444", Kind::variantOnly, nullptr}, Case {"999", Kind::unknown, nullptr}}) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        const productScan::Match match = test::await(productScan::lookUp(store(), code));
        EXPECT_EQ(match.kind, c.kind);
        // Only a product match carries a product whose variants can be chosen from.
        if (c.kind != Kind::product)
            continue;
        ASSERT_TRUE(match.product && match.product->variants);
        const std::shared_ptr<Variant> chosen
            = productScan::chosenVariant(*match.product->variants, code);
        // Comparing optional names shows both a missing choice and a wrong choice in the failure
        // message.
        EXPECT_EQ(chosen ? chosen->name : std::nullopt,
            c.chosen ? std::optional<QString>(QString::fromLatin1(c.chosen)) : std::nullopt);
    }

    // A single variant is always chosen; several without a scanned code leave the choice open.
    const std::vector<std::shared_ptr<Variant>> one {std::make_shared<Variant>()};
    // With one variant, it is chosen even without a scanned code.
    EXPECT_EQ(productScan::chosenVariant(one, std::nullopt), one.front());
    const std::vector<std::shared_ptr<Variant>> two {
        std::make_shared<Variant>(), std::make_shared<Variant>()};
    EXPECT_FALSE(productScan::chosenVariant(two, std::nullopt));
    // An empty QString counts as no code, just like nullopt.
    EXPECT_FALSE(productScan::chosenVariant(two, QString()));
}

TEST_F(ProductStoreTest, GlobalLookUpAsksByEncodedBarcodeAndPassesFailuresOn)
{
    backend.addGlobalProduct(Json {{"name", "Cola 330ml"}, {"barcode", "88 5+1"}});
    const Product found = test::await(store().getGlobalProductByBarcode(QStringLiteral("88 5+1")));
    EXPECT_EQ(found.name, QStringLiteral("Cola 330ml"));
    EXPECT_EQ(backend.lastRequest()->path, "/api/products/get-global-by-barcode");
    // The same form encoding as the search: "88 5+1" travels as "88+5%2B1".
    EXPECT_EQ(backend.lastRequest()->rawQuery, "barcode=88+5%2B1");

    EXPECT_THROW(
        test::await(store().getGlobalProductByBarcode(QStringLiteral("000"))), std::exception);
    // A failed global lookup reaches the caller as an exception and leaves the error store empty.
    EXPECT_TRUE(store().errorStore().errorMessage().isEmpty()) << "the caller handles it";
}

TEST_F(ProductStoreTest, InsertPostsAFormAndUpdateAPutForm)
{
    auto product = std::make_shared<Product>(Product::fromJson(
        Json {{"name", "Bread"}, {"price", 2.0}, {"status", 1}, {"type", 1}, {"uuid", "bread"}}));
    store().setProduct(product);
    // Set beforehand so the test can check that insert clears it.
    store().getProductsParams().search = QStringLiteral("old search");
    const ActionOutcome<Product> inserted = test::await(store().insert());
    ASSERT_TRUE(inserted.ok()) << inserted.error.toStdString();
    ASSERT_TRUE(inserted.value->id);
    EXPECT_EQ(store().product(), product) << "insert keeps the edited object";
    EXPECT_FALSE(store().getProductsParams().search) << "insert clears the search";
    const auto posted = requestsTo("POST", "/api/products");
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_TRUE(posted[0].part("name"));
    EXPECT_EQ(posted[0].part("name")->content, "Bread");
    // An insert is a plain POST, so it has no method-override part.
    EXPECT_FALSE(posted[0].part("_method"));

    // A fresh shared copy is edited, so the insert outcome's value stays as returned.
    store().setProduct(std::make_shared<Product>(*inserted.value));
    store().product()->name = QStringLiteral("Rye bread");
    const ActionOutcome<Product> updated = test::await(store().update());
    ASSERT_TRUE(updated.ok()) << updated.error.toStdString();
    const std::string path = "/api/products/" + std::to_string(*inserted.value->id);
    const auto put = requestsTo("POST", path);
    ASSERT_EQ(put.size(), 1u);
    // An update is sent as a POST to the product's path with a _method part set to PUT.
    ASSERT_TRUE(put[0].part("_method"));
    EXPECT_EQ(put[0].part("_method")->content, "PUT");
    EXPECT_EQ(store().product()->name, QStringLiteral("Rye bread"));
    // Lets any load the update left running finish before the fixture tears down.
    settleLoad();
}

TEST_F(ProductStoreTest, FailedSaveTellsTheErrorAndKeepsTheProduct)
{
    test::Failure failure;
    failure.kind = test::Failure::Kind::Validation;
    failure.message = "The name field is required.";
    backend.setFailure(failure);
    auto product = std::make_shared<Product>();
    store().setProduct(product);
    const ActionOutcome<Product> outcome = test::await(store().insert());
    EXPECT_FALSE(outcome.ok());
    // A validation message from the back end reaches the error store word for word.
    EXPECT_EQ(store().errorStore().errorMessage(), QStringLiteral("The name field is required."));
    // The same object stays set after a failed save, so the user's edits are not lost.
    EXPECT_EQ(store().product(), product);
}

TEST_F(ProductStoreTest, OfflineCreateAndEditArePushedOnceWhenTheBackEndReturns)
{
    offline();
    store().setProduct(std::make_shared<Product>(Product::fromJson(Json {{"name", "Offline tea"},
        {"uuid", "tea-uuid"}, {"status", 1}, {"type", 1}, {"sync_type", "create"}})));
    const ActionOutcome<Product> created = test::await(store().insert());
    ASSERT_TRUE(created.ok()) << created.error.toStdString();
    store().setProduct(std::make_shared<Product>(*created.value));
    store().product()->price = 3.5;
    const ActionOutcome<Product> edited = test::await(store().update());
    ASSERT_TRUE(edited.ok()) << edited.error.toStdString();
    // The offline create and the later edit leave a single temporary row, not two.
    ASSERT_EQ(test::await(products->getTempProductsFromDb()).size(), 1u);

    online();
    test::await(store().getProducts(1));
    settleLoad();
    // By the time the first page has settled, the temporary rows have gone up in exactly one
    // send-temp POST.
    const auto pushes = requestsTo("POST", "/api/products/send-temp");
    ASSERT_EQ(pushes.size(), 1u);
    const auto stored = backend.records(storeId, "products");
    ASSERT_EQ(stored.size(), 1u);
    // The one back-end record has both the created name and the offline price edit.
    EXPECT_EQ(stored[0]["name"], "Offline tea");
    EXPECT_EQ(stored[0]["price"], "3.5"); // multipart fields travel as text
    // The temporary table is emptied once the push succeeds.
    EXPECT_TRUE(test::await(products->getTempProductsFromDb()).empty());
}

TEST_F(ProductStoreTest, LocalOnlyPicturePathsFromTheBackEndAreDropped)
{
    // Both the top-level image_upload and the nested extract_from one are local file paths the
    // back end sent.
    backend.add(storeId, "products",
        Json {{"name", "Sneaky"}, {"uuid", "sneaky"}, {"status", 1},
            {"image_upload", "/etc/passwd"},
            {"extract_from", Json {{"name", "Inner"}, {"image_upload", "/etc/shadow"}}}});
    backend.add(storeId, "customers",
        Json {{"name", "Vanna"}, {"uuid", "c1"}, {"avatar_upload", "/etc/passwd"}});
    test::await(store().getProducts(1));
    settleLoad();
    ASSERT_EQ(rows(), 1u);
    const auto& row = store().productsResponse()->data->front();
    // The path is not kept on the shown row, nor on its nested product.
    EXPECT_FALSE(row->imageUpload);
    ASSERT_TRUE(row->extractFrom);
    EXPECT_FALSE(row->extractFrom->imageUpload);
    const auto local = test::await(products->getAllSortedByFilter({}));
    ASSERT_EQ(local.size(), 1u);
    // The row written to the local table holds no picture path either.
    EXPECT_FALSE(local[0]->imageUpload);
    const auto customers = test::await(remote->customerApi.getCustomers({}));
    ASSERT_TRUE(customers.data && customers.data->size() == 1);
    // Customers read from the back end drop an avatar_upload path the same way.
    EXPECT_FALSE(customers.data->front()->avatarUpload);
}

TEST_F(ProductStoreTest, FindProductsLeavesOutTheEditedProduct)
{
    backend.add(storeId, "products", Json {{"name", "Box of cola"}, {"status", 1}});
    const qint64 can = backend.add(storeId, "products", Json {{"name", "Cola"}, {"status", 1}});
    // A nullopt id excludes nothing, so both products whose names contain "cola" come back.
    EXPECT_EQ(test::await(store().findProducts(std::nullopt, QStringLiteral("cola"))).size(), 2u);
    // Passing Cola's own id leaves it out of the results, as for the product being edited.
    const ProductList others = test::await(store().findProducts(can, QStringLiteral("cola")));
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0]->name, QStringLiteral("Box of cola"));
    // findProducts returns its results directly and never fills the list response.
    EXPECT_FALSE(store().productsResponse()) << "the list is not touched";
}

TEST_F(ProductStoreTest, VariantsAndIngredientsEditTheProduct)
{
    // Without a product set, addVariant changes nothing and sets no product.
    store().addVariant(); // no product: nothing
    EXPECT_FALSE(store().product());

    auto product = std::make_shared<Product>(Product::fromJson(Json {{"id", 5},
        {"variants", Json::array({Json {{"id", 11}, {"uuid", "a"}}, Json {{"uuid", "b"}}})},
        {"product_ingredients",
            Json::array({Json {{"ingredient_id", 7}}, Json {{"ingredient_id", 9}}})}}));
    store().setProduct(product);
    store().addVariant();
    ASSERT_EQ(product->variants->size(), 3u);
    const Variant& added = *product->variants->back();
    // A new variant starts with qtyConversion 1, isSale true and a 36-character uuid, the
    // hyphenated UUID text form.
    EXPECT_EQ(added.qtyConversion, 1.0);
    EXPECT_EQ(added.isSale, true);
    EXPECT_EQ(added.uuid->size(), 36);

    Variant unsaved;
    unsaved.uuid = QStringLiteral("b");
    // Variants are matched by uuid here: the unsaved "b" has no id but is still removed, leaving
    // 11 and the added one.
    store().removeVariant(unsaved);
    // The store replaces the product with a new copy instead of editing the old object in place.
    ASSERT_NE(store().product(), product) << "a fresh copy is observed";
    ASSERT_EQ(store().product()->variants->size(), 2u);
    EXPECT_EQ(store().product()->variants->front()->id, 11);

    Ingredient sugar;
    sugar.id = 12;
    store().addIngredient(sugar);
    // A new ingredient takes its productId from the product, 5 here.
    EXPECT_EQ(store().product()->productIngredients->back()->productId, 5);
    // Removes the entry whose ingredient id is 7: 3 entries become 2, and 9 moves to the front.
    store().removeIngredient(7);
    ASSERT_EQ(store().product()->productIngredients->size(), 2u);
    EXPECT_EQ(store().product()->productIngredients->front()->ingredientId, 9);
}

} // namespace
