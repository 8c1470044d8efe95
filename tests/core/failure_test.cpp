/*
 * Tests how thrown errors become a Failure's kind and display text, and how those failures reach
 * the session. The first test feeds a table of exceptions through Failure::of and Failure::kindOf.
 * The second shows that only unauthenticated failures emit SessionExpiry::expired, even when a
 * StoreAction keeps the failure quiet. The last drives ExpiredSignOut against a session whose
 * logout is held open by a latch. It checks that a burst of expiries gives one sign-out, that the
 * login screen comes only after it, and that a later account starts a sign-out of its own.
 */
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "core/local_db/local_database_error.h"
#include "core/session/app_session.h"
#include "core/session/expired_sign_out.h"
#include "core/store/error_store.h"
#include "core/store/failure.h"
#include "core/store/store_action.h"
#include "support/await.h"

namespace {

using ApiKind = ApiException::Kind;
using Kind = Failure::Kind;

// Wraps a BadResponse ApiException carrying an HTTP status and body in an exception_ptr, the same
// form a caught exception takes when handed to Failure::of.
std::exception_ptr answered(int status, Json body)
{
    ApiResponse response;
    response.statusCode = status;
    response.body = std::move(body);
    return std::make_exception_ptr(ApiException(ApiKind::BadResponse, {}, response));
}

// Builds an ApiException with no response and a fixed detail text, so any classification must come
// from the kind alone.
std::exception_ptr unanswered(ApiKind kind)
{
    return std::make_exception_ptr(ApiException(kind, QStringLiteral("detail")));
}

// A 401 whose message is exactly "Unauthenticated.", the form the table expects to be classified
// as unauthenticated.
std::exception_ptr unauthenticated()
{
    return answered(401, Json {{"message", "Unauthenticated."}});
}

TEST(FailureTest, EachFailureIsClassifiedOnceIntoAKindAndTheTextToShow)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        Kind kind;
        QString text;
    };
    // For example, "422 without one" has no message member, so its text falls back to the
    // translated invalid_status_code with code 422.
    const Case cases[] = {
        {"connection refused", unanswered(ApiKind::ConnectionError), Kind::connection,
            translate("connection_timeout")},
        {"connection time-out", unanswered(ApiKind::ConnectionTimeout), Kind::connection,
            translate("connection_timeout")},
        {"no network", unanswered(ApiKind::Unknown), Kind::connection,
            translate("connection_timeout")},
        // Sent, and the answer never came: the back end may have applied it.
        {"receive time-out", unanswered(ApiKind::ReceiveTimeout), Kind::outcomeUnknown,
            translate("receive_timeout")},
        {"answer lost", unanswered(ApiKind::OutcomeUnknown), Kind::outcomeUnknown,
            translate("request_outcome_unknown")},
        // No answer, and not known to have stayed here: nothing falls back to local data.
        {"send time-out", unanswered(ApiKind::SendTimeout), Kind::noAnswer,
            translate("send_timeout")},
        {"certificate refused", unanswered(ApiKind::BadCertificate), Kind::noAnswer,
            translate("Incorrect certificate")},
        {"cancelled", unanswered(ApiKind::Cancelled), Kind::noAnswer,
            translate("Request to API server was cancelled")},
        {"session ended",
            std::make_exception_ptr(SessionEndedError("sale_in_cart_session_ended", false)),
            Kind::unauthenticated, translate("sale_in_cart_session_ended")},
        {"401", unauthenticated(), Kind::unauthenticated, QStringLiteral("Unauthenticated.")},
        {"401 in capitals", answered(401, Json {{"message", "UNAUTHENTICATED."}}),
            Kind::unauthenticated, QStringLiteral("UNAUTHENTICATED.")},
        // Without the full stop it is some other refusal, shown as it came.
        {"no full stop", answered(401, Json {{"message", "Unauthenticated"}}), Kind::serverMessage,
            QStringLiteral("Unauthenticated")},
        {"422 with a message", answered(422, Json {{"message", "The name field is required."}}),
            Kind::serverMessage, QStringLiteral("The name field is required.")},
        {"422 without one", answered(422, Json {{"errors", Json::object()}}), Kind::serverMessage,
            translate("invalid_status_code", {{QStringLiteral("code"), 422}})},
        {"local exception", std::make_exception_ptr(std::runtime_error("parse")), Kind::local,
            translate("Unexpected error occurred")},
        {"full disk",
            std::make_exception_ptr(
                LocalDatabaseError(LocalDatabaseError::Kind::DiskFull, "/data/orders.json")),
            Kind::local, translate("local_storage_full")},
        {"answer of the wrong shape",
            std::make_exception_ptr(json::JsonReadError("current_page", "integer")), Kind::local,
            translate("server_data_unreadable")},
        {"own refusal", std::make_exception_ptr(UserMessageError("Stock is being counted.")),
            Kind::local, QStringLiteral("Stock is being counted.")},
        {"nothing thrown", std::exception_ptr(), Kind::local,
            translate("Unexpected error occurred")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is classified twice so that kindOf, which gives only the kind, is shown to
        // agree with the full Failure.
        const Failure failure = Failure::of(c.error);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(Failure::kindOf(c.error), c.kind);
        EXPECT_EQ(failure.text, c.text);
        // Holds even for a null exception_ptr, which still yields local kind and the generic text.
        EXPECT_FALSE(failure.text.isEmpty());
    }
}

// Only an unauthenticated failure reaches the session, and through StoreAction whether or not
// the store keeps the failure out of its error state.
TEST(FailureTest, OnlyAnUnauthenticatedFailureTellsTheSession)
{
    // The spy is created here, so only signals emitted from this point on are counted on the
    // shared instance.
    QSignalSpy expired(&SessionExpiry::instance(), &SessionExpiry::expired);
    // A 422 carrying "Unauthenticated" is classified as serverMessage, so it must not reach the
    // session.
    SessionExpiry::tell(Failure::of(answered(422, Json {{"message", "Unauthenticated"}})));
    SessionExpiry::tell(Failure::of(unanswered(ApiKind::ConnectionError)));
    EXPECT_EQ(expired.size(), 0);

    ErrorStore errors;
    StoreAction action(&errors);
    // Every failure is made quiet, so the expiry below shows that quietness does not stop the
    // session from hearing.
    action.setQuietWhen([](const Failure&) { return true; });
    // The throw comes before co_return, so the exception surfaces when the task is awaited inside
    // run.
    const auto refused = []() -> QCoro::Task<int> {
        std::rethrow_exception(unauthenticated());
        co_return 0;
    };
    // test::await drives the task to completion before the outcome is inspected.
    const ActionOutcome<int> outcome = test::await(action.run(refused(), [](int) {}));
    EXPECT_EQ(outcome.status, ActionStatus::failed);
    EXPECT_EQ(outcome.error, QStringLiteral("Unauthenticated."));
    EXPECT_EQ(expired.size(), 1);
    EXPECT_FALSE(errors.latest()) << "a quiet failure stays out of the error state";
}

// A session whose sign-out waits until the test lets it finish.
class HeldSession final : public AppSession {
public:
    bool isLoggedIn() const override { return loggedIn; }
    bool hasCurrentStore() const override { return stored; }
    bool isCheckIn() const override { return false; }
    void setHasConnection(bool) override { }
    QCoro::Task<void> sendTempData() override { co_return; }
    // Counts the call first, then suspends until the latch opens; loggedIn turns false only after
    // that.
    QCoro::Task<void> logout() override
    {
        ++logouts;
        test::Latch& held = *release;
        co_await held.opened();
        loggedIn = false;
    }
    QCoro::Task<void> forgetStoredSignIn() override
    {
        stored = false;
        co_return;
    }

    // Holds the sign-out until the test opens it.
    std::unique_ptr<test::Latch> release = std::make_unique<test::Latch>();
    bool loggedIn = true;
    bool stored = true;
    int logouts = 0;
};

TEST(FailureTest, ABurstOfUnauthenticatedAnswersSignsOutOnce)
{
    HeldSession session;
    int loginsShown = 0;
    // The callback stands in for showing the login screen and counts how many times it is shown.
    ExpiredSignOut signOut(session, [&] { ++loginsShown; });

    // Three screens' calls refused at once: one sign-out.
    for (int i = 0; i < 3; ++i)
        SessionExpiry::tell(Failure::of(unauthenticated()));
    // All three tells arrive while the first logout is still held, and they produce one logout
    // between them.
    EXPECT_EQ(session.logouts, 1);
    EXPECT_TRUE(signOut.signingOut());
    EXPECT_EQ(loginsShown, 0) << "the login screen comes after the sign-out";
    // Opening the latch lets logout finish; the login screen follows asynchronously, hence
    // waitUntil.
    session.release->open();
    ASSERT_TRUE(test::waitUntil([&] { return loginsShown == 1; }));
    EXPECT_FALSE(session.loggedIn);
    EXPECT_FALSE(session.stored);
    EXPECT_FALSE(signOut.signingOut());

    // A late answer to a call of the signed-out account changes nothing more.
    SessionExpiry::tell(Failure::of(unauthenticated()));
    // Flushes queued events so that any deferred second sign-out would show up in the count.
    test::processPending();
    EXPECT_EQ(session.logouts, 1);

    // The next account's expiry is a sign-out of its own.
    session.loggedIn = true;
    session.release = std::make_unique<test::Latch>();
    SessionExpiry::tell(Failure::of(unauthenticated()));
    EXPECT_EQ(loginsShown, 1);
    session.release->open();
    ASSERT_TRUE(test::waitUntil([&] { return loginsShown == 2; }));
    EXPECT_EQ(session.logouts, 2);
}

} // namespace
