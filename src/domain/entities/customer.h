#pragma once

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "domain/entities/pagination.h"
#include "domain/entities/user.h"

// A buyer of the store. Customers made or changed on the terminal carry a sync mark until
// the back end accepts them.
struct Customer {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> avatar;
    std::optional<QString> avatarUpload; // local picture file to upload
    std::optional<QString> avatarUrl;
    std::optional<qint64> status;
    std::optional<qint64> userId;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> deletedAt;
    std::optional<QString> uuid;
    std::optional<qint64> storeId;
    std::optional<QString> syncType; // "create", "update" or "delete" while unsent
    // Why the back end refused the record when it was last sent (this terminal's note).
    std::optional<QString> syncError;
    std::shared_ptr<User> user;

    static Customer fromJson(const Json& j);
    // The same, read in place from a parsed answer (a page of a download).
    static Customer fromJson(const json::Parsed& j);
    // Writes the three dates in display form ("dd/MM/yyyy HH:mm:ss"), absent ones as "".
    Json toJson() const;
    // Its members, listed once for reading, writing and copying (record_members.h).
    template <class Members> static void listMembers(Members& members);
    // Its members written, for toJson and for writing its text straight.
    template <class Members> void writeMembers(Members& out) const;

    QString getEmailPhone() const;
    bool shouldSync() const;
};

using CustomersResponse = PagedResponse<Customer, true>;
using SendTempCustomersResponse = SendTempResponse<Customer>;
