/*
 * Lists a customer's JSON members once, in listMembers, which JSON_RECORD_FROM_MEMBER_LIST uses
 * for reading, writing and copying. It also adds the helpers for the email and phone line and for
 * the sync mark. The three dates are passed through DisplayedDate so they are written in display
 * form.
 */
#include "domain/entities/customer.h"

#include "core/format/dates.h"
#include "core/json/record_members.h"
#include "domain/entities/entity_helpers.h"

namespace {

// The dates are kept in display form ("dd/MM/yyyy HH:mm:ss"), absent ones as "".
struct DisplayedDate {
    // Used when the date is at hand as a QString.
    QString operator()(const std::optional<QString>& date) const
    {
        return helpers::getFormattedDateTime(date);
    }
    // The same from the date's UTF-8, where that is written without a QString (record_members.h).
    std::optional<std::array<char, 19>> fromUtf8(std::string_view date) const
    {
        return helpers::getFormattedUtcDateTime(date);
    }
};

} // namespace

template <class Members> void Customer::listMembers(Members& m)
{
    using R = Customer;
    // One converter serves all three dates, so they share the same display form.
    const DisplayedDate shown;
    m.integerText("id", &R::id);
    m.text("name", &R::name);
    m.text("email", &R::email);
    m.text("phone", &R::phone);
    m.text("address", &R::address);
    m.textUnlessObject("avatar", &R::avatar);
    m.text("avatar_upload", &R::avatarUpload);
    m.text("avatar_url", &R::avatarUrl);
    m.integerText("status", &R::status);
    m.integerText("user_id", &R::userId);
    m.text("created_at", &R::createdAt, shown);
    m.text("updated_at", &R::updatedAt, shown);
    m.text("deleted_at", &R::deletedAt, shown);
    m.text("uuid", &R::uuid);
    m.integerText("store_id", &R::storeId);
    m.text("sync_type", &R::syncType);
    m.textWhenSet("sync_error", &R::syncError);
    m.record("user", &R::user, json::Absent::leftOut);
}

// 18 equals the number of members listed in listMembers above.
JSON_RECORD_FROM_MEMBER_LIST(Customer, 18)

QString Customer::getEmailPhone() const
{
    // Joined as entity::emailPhone does it, e.g. email and phone separated by ", ", with an empty
    // phone left out.
    return entity::emailPhone(email, phone);
}

bool Customer::shouldSync() const
{
    // True only for "create", "update" or "delete"; an absent or any other value needs no sync.
    return entity::isSyncMark(syncType);
}
