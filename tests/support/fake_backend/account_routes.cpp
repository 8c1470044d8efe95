// Sign-in, registration, the signed-in user and the staff of a store.

#include "support/fake_backend/routing.h"

namespace test {

// Store-scoped routes here read and write call.state.members for call.storeId, which maps a user
// id to that user's role name in the current store.
void accountRoutes(FakeBackend::Impl& impl)
{
    route(
        impl, "POST", "/api/login",
        [](Call& call) {
            // An unknown email and a wrong password both get the same 422 message.
            Json* user = call.state.findUserByEmail(text(call.body, "email"));
            if (!user || text(*user, "password") != text(call.body, "password"))
                return fail(call, 422, "These credentials do not match our records.");
            // A user record without an id gets a token for id 0.
            const std::string token = call.state.issueToken(integer(*user, "id").value_or(0));
            reply(call, Json {{"token", token}, {"data", call.state.publicUser(*user)}});
        },
        false);
    route(
        impl, "POST", "/api/register",
        [](Call& call) {
            const std::string email = text(call.body, "email");
            const std::string password = text(call.body, "password");
            // The checks run in this order (required fields, password confirmation, then a taken
            // email), and the first one that fails is the answer.
            if (text(call.body, "name").empty() || email.empty() || password.empty())
                return fail(call, 422, "The name, email and password fields are required.");
            if (password != text(call.body, "confirm_password"))
                return fail(call, 422, "The password confirmation does not match.");
            if (call.state.findUserByEmail(email))
                return fail(call, 422, "The email has already been taken.");
            // The password is not put into the record but handed to addUser separately; a new user
            // starts with status 1 and a null phone when none is sent.
            Json user = {{"name", call.body["name"]}, {"email", email},
                {"phone", call.body.value("phone", Json())}, {"status", 1}};
            const qint64 id = call.state.addUser(user, password);
            // Register answers with the user under "user", while login and /api/user answer under
            // "data".
            reply(call,
                Json {{"token", call.state.issueToken(id)},
                    {"user", call.state.publicUser(*call.state.findUser(id))}});
        },
        false);
    route(impl, "GET", "/api/user", [](Call& call) {
        const Json* user = call.state.findUser(call.userId);
        if (!user)
            return fail(call, 401, "Unauthenticated.");
        reply(call, Json {{"data", call.state.publicUser(*user)}});
    });
    route(impl, "PUT", "/api/update-profile", [](Call& call) {
        Json* found = call.state.findUser(call.userId);
        if (!found)
            return fail(call, 401, "Unauthenticated.");
        Json& user = *found;
        // Only these three keys are copied; any other field in the body is ignored, and nothing
        // checks that a changed email is still free.
        for (const char* key : {"name", "email", "phone"}) {
            if (call.body.contains(key))
                user[key] = call.body[key];
        }
        reply(call, Json {{"data", call.state.publicUser(user)}});
    });
    route(impl, "POST", "/api/change-password", [](Call& call) {
        Json* found = call.state.findUser(call.userId);
        if (!found)
            return fail(call, 401, "Unauthenticated.");
        Json& user = *found;
        // A user without a has_password field counts as having a password; one with it false may
        // set a password without giving a current one, and has one afterwards.
        const bool hasPassword = user.value("has_password", true);
        if (hasPassword && text(user, "password") != text(call.body, "current_password"))
            return fail(call, 422, "The current password is incorrect.");
        // An empty new password fails with the same message as a mismatched confirmation.
        if (text(call.body, "new_password").empty()
            || text(call.body, "new_password") != text(call.body, "confirm_new_password"))
            return fail(call, 422, "The new password confirmation does not match.");
        user["password"] = text(call.body, "new_password");
        user["has_password"] = true;
        reply(call, Json {{"message", "Password changed."}});
    });
    route(impl, "POST", "/api/check-in", [](Call& call) {
        reply(call, Json {{"message", "Checked in."}});
    });
    route(impl, "POST", "/api/check-out", [](Call& call) {
        reply(call, Json {{"message", "Checked out."}});
    });
    route(impl, "GET", "/api/users", [](Call& call) {
        // Lists every known user, not only the store's members; with ignore_store_users=true, the
        // current store's members are left out, and the search filter applies either way.
        const auto& members = call.state.members[call.storeId];
        const bool ignoreStoreUsers = call.query("ignore_store_users") == "true";
        std::vector<Json> users;
        for (const Json& user : call.state.users) {
            if (ignoreStoreUsers && members.count(integer(user, "id").value_or(0)))
                continue;
            if (matchesSearch(user, call.query("search")))
                users.push_back(call.state.publicUser(user));
        }
        reply(call, paged(call, users));
    });
    route(impl, "GET", "/api/users/store-users", [](Call& call) {
        std::vector<Json> users;
        // A member whose id no longer matches a user is skipped, though the membership itself
        // stays.
        for (const auto& [id, role] : call.state.members[call.storeId]) {
            if (const Json* user = call.state.findUser(id))
                users.push_back(call.state.staffUser(*user, call.storeId));
        }
        // This list is paged 100 to a page.
        reply(call, paged(call, users, 100));
    });
    route(impl, "POST", "/api/users", [](Call& call) {
        // The password is taken out of the body before the record is stored, and the new user
        // joins the current store with the role "sale".
        Json user = call.body;
        const std::string password = text(user, "password");
        user.erase("password");
        const qint64 id = call.state.addUser(user, password);
        call.state.members[call.storeId][id] = "sale";
        reply(call, call.state.staffUser(*call.state.findUser(id), call.storeId));
    });
    route(impl, "PUT", R"(/api/users/(\d+))", [](Call& call) {
        Json* user = call.state.findUser(call.pathId());
        if (!user)
            return fail(call, 404, "User not found.");
        Json changes = call.body;
        // The password is dropped from the changes, so this route never changes a password; all
        // other fields are merged into the stored user.
        changes.erase("password");
        mergeInto(*user, changes);
        reply(call, call.state.staffUser(*user, call.storeId));
    });
    route(impl, "DELETE", "/api/users/remove-from-store", [](Call& call) {
        // A missing user_id erases id 0; the answer is "Removed." whether or not anyone was
        // removed.
        call.state.members[call.storeId].erase(integer(call.body, "user_id").value_or(0));
        reply(call, Json {{"message", "Removed."}});
    });
    route(impl, "POST", "/api/users/add-or-change-role", [](Call& call) {
        Json* user = nullptr;
        // A user_id that matches nobody falls back to the email_or_phone field, which is looked up
        // as an email only.
        if (auto id = integer(call.body, "user_id"))
            user = call.state.findUser(*id);
        if (!user)
            user = call.state.findUserByEmail(text(call.body, "email_or_phone"));
        const auto roleId = integer(call.body, "store_role_id");
        const Json* role = nullptr;
        // Every role is scanned, so with duplicate ids the last one wins; a missing store_role_id
        // matches only a role that also lacks an id.
        for (const Json& r : call.state.roles) {
            if (integer(r, "id") == roleId)
                role = &r;
        }
        // An unknown user or role is answered through reply with success false, not through fail.
        if (!user || !role)
            return reply(call, Json {{"success", false}});
        // The membership keeps the role's name, not its id, and overwrites the role of a user who
        // is already a member.
        call.state.members[call.storeId][integer(*user, "id").value_or(0)] = text(*role, "name");
        reply(call, Json {{"success", true}});
    });
}

} // namespace test
