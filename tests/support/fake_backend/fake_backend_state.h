#pragma once

// The in-memory data of the fake back end. Callers hold State::mutex.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json.h"

namespace test {

struct State {
    mutable std::mutex mutex;
    qint64 nextId = 1;
    int tokenCounter = 0;
    bool requireAuth = true;
    // Written at the end of every token the sign-in gives (FakeBackend::setTokenSuffix).
    std::string tokenSuffix;

    std::vector<Json> users; // each with "password" kept beside the public members
    std::map<std::string, qint64> tokens;
    std::vector<Json> stores;
    // store id -> user id -> role name
    std::map<qint64, std::map<qint64, std::string>> members;
    std::vector<Json> roles;
    std::map<qint64, std::map<std::string, std::vector<Json>>> collections;
    std::vector<Json> globalProducts;
    // Pictures received in multipart uploads, by their stored name ("uploads/7.png").
    std::map<std::string, std::string> uploads;

    State();

    qint64 takeId() { return nextId++; }
    Json* find(std::vector<Json>& list, qint64 id);
    Json* findUser(qint64 id) { return find(users, id); }
    Json* findStore(qint64 id) { return find(stores, id); }
    Json* findUserByEmail(const std::string& emailOrPhone);
    std::vector<Json>& collection(qint64 storeId, const std::string& name)
    {
        return collections[storeId][name];
    }

    qint64 addUser(Json user, const std::string& password);
    qint64 addStore(Json store, qint64 ownerId);
    std::string issueToken(qint64 userId);

    const Json* role(const std::string& name) const;
    // A user as the back end shows it: no password.
    Json publicUser(const Json& user) const;
    // A user with the role they hold in the store.
    Json staffUser(const Json& user, qint64 storeId) const;
    // A store as its member sees it: role and permissions of that member.
    Json storeFor(const Json& store, qint64 userId) const;
};

std::string currentTime();

} // namespace test
