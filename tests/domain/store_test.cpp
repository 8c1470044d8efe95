/*
 * Tests store, role and user records. Some JSON keys are read leniently and others strictly. Store
 * types decide whether a store needs ingredients. A permission check combines the named permission
 * with the acting role and with who created the record. A role hierarchy limits which roles the
 * acting user may give or change, and store lists can be searched. Helpers build roles and stores
 * in code, so each table row needs only names.
 */
#include <gtest/gtest.h>

#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "support/json_text.h"

namespace {

using test::parse;

// Builds a role with only its name set and every other field unset.
std::shared_ptr<StoreRole> role(const char* name)
{
    auto r = std::make_shared<StoreRole>();
    r->name = QString::fromUtf8(name);
    return r;
}

// A null role name leaves the store without a role. The permission list is always made present, so
// an empty vector gives a present but empty list rather than an unset one.
StoreModel storeWith(const char* roleName, std::vector<const char*> permissions)
{
    StoreModel s;
    if (roleName)
        s.role = role(roleName);
    s.permissions.emplace();
    for (const char* name : permissions) {
        auto p = std::make_shared<StorePermission>();
        p->name = QString::fromUtf8(name);
        s.permissions->push_back(p);
    }
    return s;
}

// Collects role names in order, with an empty string for an unnamed role, so whole lists can be
// compared.
QStringList names(const std::vector<std::shared_ptr<StoreRole>>& roles)
{
    QStringList list;
    for (const auto& r : roles)
        list << r->name.value_or(QString());
    return list;
}

TEST(StoreModelRecord, BareStoreReadsDefaultsAndWritesEveryScalar)
{
    const StoreModel s = StoreModel::fromJson(parse(R"({"id":3,"store_type":"mart"})"));
    // Switches the record has no value for stay unset (read as off) and are written nowhere,
    // so a save never turns them off at the back end.
    EXPECT_EQ(s.autoPrintReceipt, std::nullopt);
    EXPECT_EQ(s.showPrintOption, std::nullopt);
    // With no permission list, a check is refused.
    EXPECT_FALSE(s.can(QStringLiteral("view_order")));
    EXPECT_TRUE(s.isMart());
    EXPECT_FALSE(s.shouldHaveIngredient());
    // Cash is put first and has no id; with no stored methods it is the only entry.
    const auto methods = s.paymentMethodsWithCash();
    ASSERT_EQ(methods.size(), 1u);
    EXPECT_EQ(methods[0]->title, QStringLiteral("CASH"));
    EXPECT_FALSE(methods[0]->id);

    // Only the scalar fields are written, in this order; the switches, role, permissions and
    // payment methods are left out.
    EXPECT_EQ(json::dump(s.toJson()),
        QByteArray(R"({"id":3,"name":null,"uuid":null,"description":null,"phone":null,)"
                   R"("address":null,"image":null,"image_url":null,"image_upload":null,)"
                   R"("status":null,"store_type":"mart","created_at":null,)"
                   R"("send_daily_report_at":null,"tax_type":null,"tax_name":null,)"
                   R"("tax_rate":null,"tax_description":null,"bank_name":null,)"
                   R"("bank_account_name":null,"bank_account_number":null})"));
}

TEST(StoreModelRecord, LenientAndStrictKeys)
{
    // A permissions object, a payment_methods string and an unreadable tax_rate are each dropped
    // to unset instead of throwing.
    const StoreModel s = StoreModel::fromJson(
        parse(R"({"permissions":{"a":1},"payment_methods":"x","tax_rate":"abc"})"));
    EXPECT_FALSE(s.permissions);
    EXPECT_FALSE(s.paymentMethods);
    EXPECT_FALSE(s.taxRate);
    EXPECT_EQ(StoreModel::fromJson(parse(R"({"tax_rate":"7.5"})")).taxRate, 7.5);
    // These keys are strict. A string id, a number for a switch, a non-object in the permission
    // list and a role given as text all throw.
    for (const char* bad : {R"({"id":"3"})", R"({"auto_print_receipt":1})",
             R"({"permissions":[1]})", R"({"role":"owner"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StoreModel::fromJson(parse(bad)), json::JsonReadError);
    }

    const StoreModel withMethods
        = StoreModel::fromJson(parse(R"({"payment_methods":[{"id":4,"title":"ABA"}]})"));
    // Stored methods follow cash, so one stored method gives two entries, with it second.
    const auto methods = withMethods.paymentMethodsWithCash();
    ASSERT_EQ(methods.size(), 2u);
    EXPECT_EQ(methods[1]->title, QStringLiteral("ABA"));
}

TEST(StoreModelRecord, StoreTypes)
{
    struct Case {
        const char* type;
        bool restaurant, mart, coffee, ingredients;
    };
    // Matching is exact and case-sensitive, so Restaurant and the misspelled type match nothing.
    // Restaurants and coffee shops need ingredients; marts do not.
    for (const Case& c : std::vector<Case> {
             {"restaurant", true, false, false, true},
             {"coffee", false, false, true, true},
             {"mart", false, true, false, false},
             {"Restaurant", false, false, false, false},
             {"parmacy", false, false, false, false},
         }) {
        SCOPED_TRACE(c.type);
        StoreModel s;
        s.storeType = QString::fromUtf8(c.type);
        EXPECT_EQ(s.isRestaurant(), c.restaurant);
        EXPECT_EQ(s.isMart(), c.mart);
        EXPECT_EQ(s.isCoffeeShop(), c.coffee);
        EXPECT_EQ(s.shouldHaveIngredient(), c.ingredients);
    }
    // Any unknown or absent type gets a dash as its label.
    EXPECT_EQ(storeTypeLabel(QStringLiteral("coffee")), QStringLiteral("Coffee Shop"));
    EXPECT_EQ(storeTypeLabel(QStringLiteral("bakery")), QStringLiteral("-"));
    EXPECT_EQ(storeTypeLabel(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(storeTypes().size(), 6u);
}

TEST(StorePermissions, CanAndCanAndCreatedBy)
{
    struct Case {
        const char* role;
        std::vector<const char*> permissions;
        const char* asked;
        bool can, createdByOthers, createdByMe;
    };
    // After the role and the granted permissions come the asked name, whether can passes, and
    // canAndCreatedBy for a record made by someone else and then by the user. A sale role may
    // delete only its own records, while a manager may also delete other people's. update_product
    // passes either way, and a store with no role is not limited by creator. Near-miss names grant
    // nothing, even to an owner.
    for (const Case& c : std::vector<Case> {
             {"sale", {"delete_product"}, "delete_product", true, false, true},
             {"manager", {"delete_product"}, "delete_product", true, true, true},
             {"sale", {"view_order"}, "delete_product", false, false, false},
             {"sale", {"update_product"}, "update_product", true, true, true},
             {nullptr, {"delete_customer"}, "delete_customer", true, true, true},
             {"owner", {"view_orders", "View_order", "view_orde"}, "view_order", false, false,
                 false},
         }) {
        SCOPED_TRACE(c.asked);
        const StoreModel s = storeWith(c.role, c.permissions);
        const QString asked = QString::fromUtf8(c.asked);
        EXPECT_EQ(s.can(asked), c.can);
        EXPECT_EQ(s.canAndCreatedBy(asked, false), c.createdByOthers);
        EXPECT_EQ(s.canAndCreatedBy(asked, true), c.createdByMe);
    }
    // A default store has no permission list, so the check fails.
    StoreModel none;
    EXPECT_FALSE(none.can(QStringLiteral("view_order")));
}

TEST(StoreRoles, HierarchyDecidesWhichRolesMayBeGivenOrChanged)
{
    // Listed from highest to lowest; the result keeps this order.
    const std::vector<std::shared_ptr<StoreRole>> all
        = {role("owner"), role("admin"), role("manager"), role("sale"), role("chef")};
    struct Case {
        const char* acting;
        QStringList down;
    };
    // An owner may give every role, including owner. Admin and manager may give only the roles
    // below their own. Sale, chef, an unknown role and no role may give none.
    for (const Case& c : std::vector<Case> {
             {"owner",
                 {QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("manager"),
                     QStringLiteral("sale"), QStringLiteral("chef")}},
             {"admin", {QStringLiteral("manager"), QStringLiteral("sale"), QStringLiteral("chef")}},
             {"manager", {QStringLiteral("sale"), QStringLiteral("chef")}},
             {"sale", {}},
             {"chef", {}},
             {"cashier", {}},
             {nullptr, {}},
         }) {
        SCOPED_TRACE(c.acting ? c.acting : "no role");
        const StoreModel s = storeWith(c.acting, {});
        EXPECT_EQ(names(s.getDownRoles(all)), c.down);
        for (const auto& target : all) {
            User u;
            u.storeRole = target;
            // Changing a user is allowed exactly when that user's role is among those the acting
            // role may give.
            EXPECT_EQ(s.authUserCanChangeUser(u), c.down.contains(*target->name));
        }
        // A user with no store role can't be changed by any of these roles.
        EXPECT_FALSE(s.authUserCanChangeUser(User()));
    }
    EXPECT_TRUE(role("owner")->isOwner());
    // The store-level owner and sale checks follow the store's role, so a store without one is not
    // an owner.
    EXPECT_TRUE(storeWith("owner", {}).isOwner());
    EXPECT_TRUE(storeWith("sale", {}).isSaleStaff());
    EXPECT_FALSE(StoreModel().isOwner());
}

TEST(StoresSearch, NameOrPhoneIgnoringCase)
{
    // The third store has neither a name nor a phone, and the fourth matches neither field.
    const auto stores = StoresResponse::fromJson(
        parse(R"({"data":[{"name":"corner cafe"},{"phone":"cafe-012"},{},{"name":"Mart"}]})"));
    // Case is ignored: CAFE finds the name corner cafe and the phone cafe-012, in input order.
    const auto found = stores.search(QStringLiteral("CAFE"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->name, QStringLiteral("corner cafe"));
    EXPECT_EQ(found[1]->phone, QStringLiteral("cafe-012"));
    // An empty query returns every store, and a response with no data returns none.
    EXPECT_EQ(stores.search(QString()).size(), 4u);
    EXPECT_TRUE(StoresResponse().search(QString()).empty());
}

TEST(UserRecord, StoreRoleWrittenOnlyWhenSet)
{
    // A user read with only an id writes eleven keys and leaves store_role out entirely.
    const Json plain = User::fromJson(parse(R"({"id":1})")).toJson();
    EXPECT_FALSE(plain.contains("store_role"));
    EXPECT_EQ(plain.size(), 11u);
    const User staff = User::fromJson(parse(R"({"store_role":{"id":2,"name":"sale"}})"));
    ASSERT_TRUE(staff.storeRole);
    EXPECT_EQ(staff.storeRole->name, QStringLiteral("sale"));
    // store_role must be an object; given as text it throws.
    EXPECT_THROW(User::fromJson(parse(R"({"store_role":"sale"})")), json::JsonReadError);
}

} // namespace
