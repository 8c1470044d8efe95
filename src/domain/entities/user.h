#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/json/json.h"
#include "domain/entities/pagination.h"
#include "domain/entities/store_role.h"

// A person who signs in or works in a store.
struct User {
    std::optional<qint64> id;
    std::optional<double> balance;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<bool> hasPassword;
    std::optional<QString> phone;
    std::optional<qint64> status;
    std::optional<QString> createdAt;
    std::optional<QString> uuid;
    std::optional<qint64> telegramUserId;
    std::shared_ptr<StoreRole> storeRole;

    static User fromJson(const Json& j);
    Json toJson() const;

    // "$" and the balance in the shared number form ("-$5" when owed); "$0" without a balance.
    QString getFormatedBalance() const;
    // "email, phone", either part alone, or empty.
    QString getEmailPhone() const;
};

struct UsersResponse : PagedResponse<User, false> {
    static UsersResponse fromJson(const Json& j) { return {PagedResponse::fromJson(j)}; }
    // Users whose name, email or phone contains the query, ignoring case.
    std::vector<std::shared_ptr<User>> search(const QString& query) const;
};

// The whole body of the sign-in answer.
struct LoginResponse {
    std::optional<QString> token;
    std::shared_ptr<User> data;

    static LoginResponse fromJson(const Json& j);
    Json toJson() const;
};

// The whole body of the registration answer: the user sits under "user".
struct RegisterResponse {
    std::optional<QString> token;
    std::shared_ptr<User> user;

    static RegisterResponse fromJson(const Json& j);
    Json toJson() const;
};
