#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QStringList>

#include "core/json/json.h"
#include "domain/entities/currency.h"
#include "domain/entities/pagination.h"
#include "domain/entities/payment_method.h"
#include "domain/entities/store_role.h"

struct User;

// A store as the back end describes it to the signed-in user: its type, the user's role and
// permissions there, currencies, payment methods, tax, bank and receipt settings.
struct StoreModel {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> uuid;
    std::optional<QString> description;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> image;
    std::optional<QString> imageUrl;
    std::optional<QString> imageUpload;
    std::optional<qint64> status;
    std::optional<QString> storeType;
    std::optional<QString> createdAt;
    std::shared_ptr<StoreRole> role;
    std::optional<std::vector<std::shared_ptr<StorePermission>>> permissions;
    std::shared_ptr<Currency> primaryCurrency;
    std::shared_ptr<Currency> secondaryCurrency;
    std::optional<QString> sendDailyReportAt;
    std::optional<bool> autoPrintReceipt;
    std::optional<bool> showPrintOption;
    std::optional<std::vector<std::shared_ptr<PaymentMethod>>> paymentMethods;
    std::optional<QString> taxType;
    std::optional<QString> taxName;
    std::optional<double> taxRate;
    std::optional<QString> taxDescription;
    std::optional<QString> bankName;
    std::optional<QString> bankAccountName;
    std::optional<QString> bankAccountNumber;

    static StoreModel fromJson(const Json& j);
    Json toJson() const;

    // Whether the user's permissions here hold exactly this name.
    bool can(const QString& permission) const;
    // As can(), but sale staff may delete only records they created themselves.
    bool canAndCreatedBy(const QString& permission, bool createdByMe) const;
    bool isOwner() const;
    bool isSaleStaff() const;
    bool isRestaurant() const;
    bool isMart() const;
    bool isCoffeeShop() const;
    // Restaurants and coffee shops keep ingredients and recipes.
    bool shouldHaveIngredient() const;
    // A cash entry without id, then the store's own methods.
    std::vector<std::shared_ptr<PaymentMethod>> paymentMethodsWithCash() const;
    // The roles of `roles` that this store's role may hand out, in their order.
    std::vector<std::shared_ptr<StoreRole>> getDownRoles(
        const std::vector<std::shared_ptr<StoreRole>>& roles) const;
    // Whether this store's role may change the role of `user`.
    bool authUserCanChangeUser(const User& user) const;
};

struct StoresResponse : PagedResponse<StoreModel, false> {
    static StoresResponse fromJson(const Json& j) { return {PagedResponse::fromJson(j)}; }
    // Stores whose name or phone contains the query, ignoring case.
    std::vector<std::shared_ptr<StoreModel>> search(const QString& query) const;
};

// The role names each acting role may give to others or change on others.
const QHash<QString, QStringList>& canChanges();
// The role names that `role` may give or change; none for an unknown or absent role.
QStringList rolesChangeableBy(const std::optional<QString>& role);

// Store type codes with their labels, in the order the store form offers them.
const std::vector<std::pair<QString, QString>>& storeTypes();
// The label of a store type code, or "-" for a code outside the table.
QString storeTypeLabel(const std::optional<QString>& code);

// The choices of a store's tax type.
const QStringList& taxTypes();

// Declared result and parameter types of operations nothing calls yet.
struct ReportResponse { };
struct Setting { };
