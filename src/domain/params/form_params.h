#pragma once

// Bodies of the POST and PUT requests. A key without value is sent as JSON null.

#include <memory>
#include <optional>
#include <vector>

#include "core/json/json.h"
#include "domain/entities/order_status.h"

struct Currency;
struct Stock;
struct StoreModel;
struct StoreRole;
struct User;

struct LoginParams {
    std::optional<QString> email; // the e-mail address or phone number as typed
    std::optional<QString> password;

    Json toJson() const;
};

struct RegisterFormData {
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> password;
    std::optional<QString> confirmPassword;

    Json toJson() const;
};

struct ChangePasswordFormData {
    std::optional<QString> currentPassword;
    std::optional<QString> newPassword;
    std::optional<QString> confirmNewPassword;

    Json toJson() const;
};

// Gives a role to an existing user, or invites a person by e-mail or phone (no user).
struct AddOrChangeRoleFormData {
    std::shared_ptr<User> user;
    std::shared_ptr<StoreRole> role;
    std::optional<QString> emailOrPhone;

    // The request body: ids only.
    Json toJsonFormData() const;
    Json toJson() const;
};

// New kitchen quantities of the lines of one order.
struct CookingUpdateFormData {
    struct ItemQuantities {
        QString itemId;
        std::optional<double> completedQuantity;
        std::optional<double> deliveredQuantity;
    };

    std::optional<qint64> orderId;
    std::vector<ItemQuantities> items;
    std::optional<OrderStatus> status;

    // Sets the quantities of one line, replacing what was set for it before.
    void setItem(qint64 itemId, std::optional<double> completedQuantity,
        std::optional<double> deliveredQuantity);
    Json toJson() const;
};

struct UpdateStoreSettingFormData {
    std::shared_ptr<Currency> primaryCurrency;
    std::shared_ptr<Currency> secondaryCurrency;
    std::shared_ptr<StoreModel> store; // its id forms the request path; not in the body
    std::optional<QString> sendDailyReportAt;
    std::optional<bool> autoPrintReceipt;
    std::optional<bool> showPrintOption;
    std::optional<QString> taxType;
    std::optional<QString> taxName;
    std::optional<double> taxRate;
    std::optional<QString> taxDescription;
    std::optional<QString> bankName;
    std::optional<QString> bankAccountName;
    std::optional<QString> bankAccountNumber;

    // Throws std::invalid_argument without a primary currency.
    Json toPostData() const;
};

struct StockAdjustmentParams {
    std::optional<qint64> supplierId;
    std::optional<std::vector<std::shared_ptr<Stock>>> items;

    Json toJson() const;
};

// Parameter types of operations that nothing calls yet.
struct ChangeOrderStatusFormData { };
struct RemoveFromStoreFormData { };
