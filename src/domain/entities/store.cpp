/*
 * Reads and writes a store's settings and answers the permission and role questions asked about
 * the current user's place in this store. can and canAndCreatedBy check the permissions list.
 * getDownRoles and authUserCanChangeUser consult the canChanges table through rolesChangeableBy,
 * so a new role must be added to that table. The store type and tax type lists and the store
 * search over a paged answer complete the helpers.
 */
#include "domain/entities/store.h"

#include "domain/entities/user.h"

StoreModel StoreModel::fromJson(const Json& j)
{
    StoreModel s;
    s.id = json::readInt(j, "id");
    s.name = json::readText(j, "name");
    s.uuid = json::readText(j, "uuid");
    s.description = json::readText(j, "description");
    s.phone = json::readText(j, "phone");
    s.address = json::readText(j, "address");
    s.image = json::readText(j, "image");
    s.imageUrl = json::readText(j, "image_url");
    s.imageUpload = json::readText(j, "image_upload");
    s.status = json::readInt(j, "status");
    s.storeType = json::readText(j, "store_type");
    s.createdAt = json::readText(j, "created_at");
    s.role = json::readShared<StoreRole>(j, "role");
    s.permissions = json::readSharedListIfArray<StorePermission>(j, "permissions");
    s.primaryCurrency = json::readShared<Currency>(j, "primary_currency");
    s.secondaryCurrency = json::readShared<Currency>(j, "secondary_currency");
    s.sendDailyReportAt = json::readText(j, "send_daily_report_at");
    // Unset when the store's record has no value: a save then leaves the key out, so the
    // back end keeps what it holds; readers take unset as off.
    s.autoPrintReceipt = json::readBool(j, "auto_print_receipt");
    s.showPrintOption = json::readBool(j, "show_print_option");
    s.paymentMethods = json::readSharedListIfArray<PaymentMethod>(j, "payment_methods");
    s.taxType = json::readText(j, "tax_type");
    s.taxName = json::readText(j, "tax_name");
    s.taxRate = json::readNumber(j, "tax_rate");
    s.taxDescription = json::readText(j, "tax_description");
    s.bankName = json::readText(j, "bank_name");
    s.bankAccountName = json::readText(j, "bank_account_name");
    s.bankAccountNumber = json::readText(j, "bank_account_number");
    return s;
}

Json StoreModel::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["uuid"] = json::write(uuid);
    j["description"] = json::write(description);
    j["phone"] = json::write(phone);
    j["address"] = json::write(address);
    j["image"] = json::write(image);
    j["image_url"] = json::write(imageUrl);
    j["image_upload"] = json::write(imageUpload);
    j["status"] = json::write(status);
    j["store_type"] = json::write(storeType);
    j["created_at"] = json::write(createdAt);
    // The nested parts use writeWhenSet, unlike the plain fields above, which are written even
    // when absent.
    json::writeWhenSet(j, "role", role);
    json::writeWhenSet(j, "permissions", permissions);
    json::writeWhenSet(j, "primary_currency", primaryCurrency);
    json::writeWhenSet(j, "secondary_currency", secondaryCurrency);
    j["send_daily_report_at"] = json::write(sendDailyReportAt);
    if (autoPrintReceipt)
        j["auto_print_receipt"] = *autoPrintReceipt;
    if (showPrintOption)
        j["show_print_option"] = *showPrintOption;
    json::writeWhenSet(j, "payment_methods", paymentMethods);
    j["tax_type"] = json::write(taxType);
    j["tax_name"] = json::write(taxName);
    j["tax_rate"] = json::write(taxRate);
    j["tax_description"] = json::write(taxDescription);
    j["bank_name"] = json::write(bankName);
    j["bank_account_name"] = json::write(bankAccountName);
    j["bank_account_number"] = json::write(bankAccountNumber);
    return j;
}

bool StoreModel::can(const QString& permission) const
{
    // No permissions list means no permission; null entries are skipped rather than dereferenced.
    if (!permissions)
        return false;
    for (const auto& p : *permissions) {
        // Names must match exactly, case included, and an absent name never matches.
        if (p && p->name == permission)
            return true;
    }
    return false;
}

bool StoreModel::canAndCreatedBy(const QString& permission, bool createdByMe) const
{
    if (!can(permission))
        return false;
    // Sale staff may delete only their own records. Any permission whose name contains "delete",
    // such as "order-delete", then depends on createdByMe, while other roles need only the
    // permission itself.
    if (isSaleStaff() && permission.contains(QStringLiteral("delete")))
        return createdByMe;
    return true;
}

bool StoreModel::isOwner() const
{
    // An absent role or role name gives false, and the comparison is case sensitive.
    return role && role->name == QStringLiteral("owner");
}

bool StoreModel::isSaleStaff() const
{
    return role && role->name == QStringLiteral("sale");
}

bool StoreModel::isRestaurant() const
{
    return storeType == QStringLiteral("restaurant");
}

bool StoreModel::isMart() const
{
    return storeType == QStringLiteral("mart");
}

bool StoreModel::isCoffeeShop() const
{
    return storeType == QStringLiteral("coffee");
}

bool StoreModel::shouldHaveIngredient() const
{
    // Only restaurants and coffee shops use ingredients; marts and the other types do not.
    return isRestaurant() || isCoffeeShop();
}

std::vector<std::shared_ptr<PaymentMethod>> StoreModel::paymentMethodsWithCash() const
{
    // The cash entry is built fresh on each call, has no id and always comes first. The store's
    // own methods follow in their stored order and share the same pointers.
    auto cash = std::make_shared<PaymentMethod>();
    cash->title = QStringLiteral("CASH");
    std::vector<std::shared_ptr<PaymentMethod>> methods {cash};
    if (paymentMethods)
        methods.insert(methods.end(), paymentMethods->begin(), paymentMethods->end());
    return methods;
}

std::vector<std::shared_ptr<StoreRole>> StoreModel::getDownRoles(
    const std::vector<std::shared_ptr<StoreRole>>& roles) const
{
    // A user with no role, or with a role missing from canChanges, gets an empty list and so may
    // change no roles.
    const QStringList allowed = rolesChangeableBy(role ? role->name : std::nullopt);
    std::vector<std::shared_ptr<StoreRole>> down;
    for (const auto& r : roles) {
        if (r && r->name && allowed.contains(*r->name))
            down.push_back(r);
    }
    return down;
}

bool StoreModel::authUserCanChangeUser(const User& user) const
{
    // A user with no store role, or with an unnamed one, can never be changed.
    if (!user.storeRole || !user.storeRole->name)
        return false;
    // For example, a manager may change a "chef" but not an "admin", because the manager's row
    // lists only sale and chef.
    return rolesChangeableBy(role ? role->name : std::nullopt).contains(*user.storeRole->name);
}

std::vector<std::shared_ptr<StoreModel>> StoresResponse::search(const QString& query) const
{
    // Matching ignores case because both sides are lowered, and it finds the query anywhere in the
    // name or phone.
    const QString needle = query.toLower();
    std::vector<std::shared_ptr<StoreModel>> found;
    if (!data)
        return found;
    for (const auto& store : *data) {
        const auto matches = [&](const std::optional<QString>& field) {
            return field.value_or(QString()).toLower().contains(needle);
        };
        // A store is added once even when both name and phone match, because the "or" stops at the
        // first match.
        if (matches(store->name) || matches(store->phone))
            found.push_back(store);
    }
    return found;
}

const QHash<QString, QStringList>& canChanges()
{
    // Each role maps to the roles it may assign or change. "chef" has no row, so a chef can change
    // nobody, just like "sale" with its empty row.
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("owner"),
            {QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("manager"),
                QStringLiteral("sale"), QStringLiteral("chef")}},
        {QStringLiteral("admin"),
            {QStringLiteral("manager"), QStringLiteral("sale"), QStringLiteral("chef")}},
        {QStringLiteral("manager"), {QStringLiteral("sale"), QStringLiteral("chef")}},
        {QStringLiteral("sale"), {}},
    };
    return table;
}

QStringList rolesChangeableBy(const std::optional<QString>& role)
{
    if (!role)
        return {};
    return canChanges().value(*role);
}

const std::vector<std::pair<QString, QString>>& storeTypes()
{
    // Pairs of stored code and display label, returned in this order to callers; storeTypeLabel
    // searches them front to back.
    static const std::vector<std::pair<QString, QString>> types = {
        {QStringLiteral("mart"), QStringLiteral("Mart")},
        {QStringLiteral("restaurant"), QStringLiteral("Restaurant")},
        {QStringLiteral("coffee"), QStringLiteral("Coffee Shop")},
        {QStringLiteral("parmacy"), QStringLiteral("Pharmacy")},
        {QStringLiteral("clothing"), QStringLiteral("Clothing Shop")},
        {QStringLiteral("other"), QStringLiteral("other")},
    };
    return types;
}

QString storeTypeLabel(const std::optional<QString>& code)
{
    // An absent code never equals a text, so it falls through to "-" like an unknown one.
    for (const auto& [typeCode, label] : storeTypes()) {
        if (code == typeCode)
            return label;
    }
    return QStringLiteral("-");
}

const QStringList& taxTypes()
{
    static const QStringList types = {QStringLiteral("added"), QStringLiteral("included")};
    return types;
}
