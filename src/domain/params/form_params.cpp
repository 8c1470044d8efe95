/*
 * Builds the JSON bodies of the form requests: sign-in, registration, password change, role
 * changes, kitchen quantities, store settings and stock adjustments. Linked entities are reduced
 * to their ids where the back end expects ids. CookingUpdateFormData gathers line quantities
 * through setItem before toJson turns them into an object keyed by item id.
 */
#include "domain/params/form_params.h"

#include <stdexcept>

#include "domain/entities/currency.h"
#include "domain/entities/stock.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"

Json LoginParams::toJson() const
{
    Json j = Json::object();
    j["email"] = json::write(email);
    j["password"] = json::write(password);
    // The provider and token keys are always sent as null; this body carries only the e-mail or
    // phone and the password.
    j["provider"] = Json();
    j["token"] = Json();
    return j;
}

Json RegisterFormData::toJson() const
{
    Json j = Json::object();
    j["name"] = json::write(name);
    j["email"] = json::write(email);
    j["phone"] = json::write(phone);
    j["password"] = json::write(password);
    j["confirm_password"] = json::write(confirmPassword);
    return j;
}

Json ChangePasswordFormData::toJson() const
{
    Json j = Json::object();
    j["current_password"] = json::write(currentPassword);
    j["new_password"] = json::write(newPassword);
    j["confirm_new_password"] = json::write(confirmNewPassword);
    return j;
}

Json AddOrChangeRoleFormData::toJsonFormData() const
{
    Json j = Json::object();
    // An invitation by e-mail or phone has no user, so user_id goes out null. A missing role sends
    // a null store_role_id.
    j["user_id"] = json::write(user ? user->id : std::nullopt);
    j["store_role_id"] = json::write(role ? role->id : std::nullopt);
    j["email_or_phone"] = json::write(emailOrPhone);
    return j;
}

Json AddOrChangeRoleFormData::toJson() const
{
    Json j = Json::object();
    j["user"] = json::write(user);
    j["role"] = json::write(role);
    j["email_or_phone"] = json::write(emailOrPhone);
    return j;
}

void CookingUpdateFormData::setItem(
    qint64 itemId, std::optional<double> completedQuantity, std::optional<double> deliveredQuantity)
{
    // Item ids are kept as decimal text because toJson uses them as object keys. Example: id 42
    // becomes the key "42".
    const QString key = QString::number(itemId);
    // A second call for the same line overwrites its quantities, so each line appears once in the
    // body.
    for (auto& item : items) {
        if (item.itemId == key) {
            item.completedQuantity = completedQuantity;
            item.deliveredQuantity = deliveredQuantity;
            return;
        }
    }
    // A line not seen before is appended, so lines keep the order of their first setItem.
    items.push_back({key, completedQuantity, deliveredQuantity});
}

Json CookingUpdateFormData::toJson() const
{
    Json j = Json::object();
    j["order_id"] = json::write(orderId);
    // The status is sent through orderStatusLetter, or as null when none was chosen.
    j["status"] = status ? json::write(orderStatusLetter(*status)) : Json();
    Json lines = Json::object();
    for (const auto& item : items) {
        Json quantities = Json::object();
        quantities["completed_quantity"] = json::write(item.completedQuantity);
        quantities["delivered_quantity"] = json::write(item.deliveredQuantity);
        // Example: {"42": {"completed_quantity": 2, "delivered_quantity": 1}}.
        lines[json::toStd(item.itemId)] = quantities;
    }
    // With no lines set, "items" is an empty object rather than null.
    j["items"] = lines;
    return j;
}

Json UpdateStoreSettingFormData::toPostData() const
{
    // The check comes before any body is built, so no partial body is ever returned.
    if (!primaryCurrency)
        throw std::invalid_argument("The store settings need a primary currency");
    Json j = Json::object();
    j["primary_currency_id"] = json::write(primaryCurrency->id);
    // Without a secondary currency, a null id is sent.
    j["secondary_currency_id"]
        = json::write(secondaryCurrency ? secondaryCurrency->id : std::nullopt);
    j["send_daily_report_at"] = json::write(sendDailyReportAt);
    // A switch without a value is left out, so the back end keeps what it holds.
    if (autoPrintReceipt)
        j["auto_print_receipt"] = *autoPrintReceipt;
    if (showPrintOption)
        j["show_print_option"] = *showPrintOption;
    j["tax_type"] = json::write(taxType);
    j["tax_name"] = json::write(taxName);
    j["tax_rate"] = json::write(taxRate);
    j["tax_description"] = json::write(taxDescription);
    j["bank_name"] = json::write(bankName);
    j["bank_account_name"] = json::write(bankAccountName);
    j["bank_account_number"] = json::write(bankAccountNumber);
    return j;
}

Json StockAdjustmentParams::toJson() const
{
    Json j = Json::object();
    j["supplier_id"] = json::write(supplierId);
    // The items key is written through writeWhenSet, not through json::write like supplier_id.
    json::writeWhenSet(j, "items", items);
    return j;
}
