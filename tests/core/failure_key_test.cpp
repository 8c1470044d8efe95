/*
 * Tests how an exception becomes the text shown to the cashier and its Failure kind. failureKey
 * picks a key or the server's own message for each ApiException kind, and judges bad answers by
 * status and body. It also handles unreadable answers, records without an id, local database
 * errors and anything else. Failure::of adds wording for failed servers, redirects and changes
 * whose outcome is unknown. saleOutcomeUnknownKey picks the text for a sale in doubt.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "core/local_db/local_database_error.h"
#include "core/store/failure.h"

namespace {

using ApiKind = ApiException::Kind;

// Builds a BadResponse carrying the given status, reason phrase and body, as an answer the server
// refused would arrive.
std::exception_ptr badAnswer(int status, Json body, const char* reason = "")
{
    ApiResponse response;
    response.statusCode = status;
    response.statusMessage = QString::fromUtf8(reason);
    response.body = std::move(body);
    return std::make_exception_ptr(ApiException(ApiKind::BadResponse, {}, response));
}

std::exception_ptr apiFailure(ApiKind kind)
{
    // The detail text is the same for every kind, and no expected key contains it.
    return std::make_exception_ptr(ApiException(kind, QStringLiteral("detail")));
}

TEST(FailureKey, EachFailureKindHasItsTextAndConnectionFlag)
{
    struct Case {
        ApiKind kind;
        const char* text;
        bool connection;
    };
    // Three kinds share one text: a connection timeout, a connection error and an unknown failure.
    // They are the only ones here counted as connection failures. A send or receive timeout, a bad
    // certificate and a cancel are not.
    const Case cases[] = {
        {ApiKind::ConnectionTimeout, "connection_timeout", true},
        {ApiKind::ConnectionError, "connection_timeout", true},
        {ApiKind::Unknown, "connection_timeout", true},
        {ApiKind::SendTimeout, "send_timeout", false},
        {ApiKind::ReceiveTimeout, "receive_timeout", false},
        {ApiKind::BadCertificate, "Incorrect certificate", false},
        {ApiKind::Cancelled, "Request to API server was cancelled", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ApiException::kindName(c.kind).toStdString());
        EXPECT_EQ(failureKey(apiFailure(c.kind)), QString::fromUtf8(c.text));
        EXPECT_EQ(Failure::kindOf(apiFailure(c.kind)) == Failure::Kind::connection, c.connection);
    }
}

TEST(FailureKey, BadResponseTextComesFromTheBody)
{
    struct Case {
        const char* name;
        int status;
        Json body;
        const char* text;
        const char* reason = "";
    };
    // The text is the "message" member of an object body, turned to text when it is no string, so
    // 12 becomes "12". Without such a member, the reason phrase is used when given. Otherwise the
    // text is "Received invalid status code: " followed by the status.
    const Case cases[] = {
        {"message", 422, Json {{"message", "The name field is required."}},
            "The name field is required."},
        {"unauthenticated", 401, Json {{"message", "Unauthenticated."}}, "Unauthenticated."},
        {"message not a text", 422, Json {{"message", 12}}, "12"},
        {"object without message", 422, Json {{"errors", Json::array()}},
            "Received invalid status code: 422"},
        // A page that is not JSON never reaches a banner: the status text stands in for it.
        {"html page", 404, Json("<html><body>Not here</body></html>"), "Not Found", "Not Found"},
        {"html page without reason", 404, Json("<html><body>Not here</body></html>"),
            "Received invalid status code: 404"},
        {"empty body", 403, Json(), "Forbidden", "Forbidden"},
        {"list body", 422, Json::array({1, 2}), "Received invalid status code: 422"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureKey(badAnswer(c.status, c.body, c.reason)), QString::fromUtf8(c.text));
        // Here the answer is built without a reason phrase. No bad answer counts as a connection
        // failure, whatever its status or body.
        EXPECT_NE(Failure::kindOf(badAnswer(c.status, c.body)), Failure::Kind::connection);
    }
}

// A failed server (500 and above) is said so in the cashier's language with its status, never by
// the status's English phrase; a message of the back end's own comes after it as it came.
// A redirect, never followed, says so whatever its body holds.
TEST(FailureKey, AFailedServerAndARedirectAreToldInTheCashiersWords)
{
    // In English, so that each status shows in the text.
    struct English {
        // Loads the full English table for the test and installs it, so translate gives the texts
        // the cases compare against.
        English()
        {
            auto table = std::make_shared<AppLocalizations>(QLocale(QLocale::English));
            table->load();
            AppLocalizations::install(std::move(table));
        }
        // Installing null removes the table again when the test ends, so later tests start without
        // it.
        ~English() { AppLocalizations::install(nullptr); }
    } english;
    // The expected texts are built with translate itself, so the cases check the choice of key and
    // the status filled in, not the wording.
    const auto serverFailed = [](int code) {
        return translate("server_failed", {{QStringLiteral("code"), code}});
    };
    const auto withAnswer = [](ApiKind kind, int status) {
        ApiResponse response;
        response.statusCode = status;
        return std::make_exception_ptr(ApiException(kind, {}, response));
    };
    // From 500 on, the text is server_failed with the status, whatever the body holds. A message
    // of the server's own follows on a new line. A redirect drops its message. A change that was
    // redirected, got an unreadable 200 or got no answer at all is counted as outcomeUnknown, not
    // serverMessage.
    const struct {
        const char* name;
        std::exception_ptr error;
        QString text;
        Failure::Kind kind;
    } cases[] = {
        {"html page", badAnswer(500, Json("<html>Server Error</html>"), "Internal Server Error"),
            serverFailed(500), Failure::Kind::serverMessage},
        {"empty body", badAnswer(503, Json(), "Service Unavailable"), serverFailed(503),
            Failure::Kind::serverMessage},
        {"list body", badAnswer(502, Json::array({1})), serverFailed(502),
            Failure::Kind::serverMessage},
        {"object without message", badAnswer(500, Json {{"errors", Json::array()}}),
            serverFailed(500), Failure::Kind::serverMessage},
        {"its own message", badAnswer(500, Json {{"message", "Database is down"}}),
            serverFailed(500) + QStringLiteral("\nDatabase is down"), Failure::Kind::serverMessage},
        {"redirect", badAnswer(302, Json {{"message", "Moved"}}, "Found"),
            translate("server_redirected"), Failure::Kind::serverMessage},
        {"redirect of a change", withAnswer(ApiKind::OutcomeUnknown, 307),
            translate("server_redirected_change"), Failure::Kind::outcomeUnknown},
        {"unreadable answer to a change", withAnswer(ApiKind::OutcomeUnknown, 200),
            translate("answer_unreadable_outcome_unknown"), Failure::Kind::outcomeUnknown},
        {"no answer to a change", apiFailure(ApiKind::OutcomeUnknown),
            translate("request_outcome_unknown"), Failure::Kind::outcomeUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the text and the kind must match for each case.
        const Failure failure = Failure::of(c.error);
        EXPECT_EQ(failure.text, c.text);
        EXPECT_EQ(failure.kind, c.kind);
    }
}

// A sale whose outcome is not known says what happened to its answer: not in time, a broken
// connection, or an answer that came and could not be read.
TEST(FailureKey, ASaleInDoubtSaysWhatHappenedToItsAnswer)
{
    // A 200 on a failure stands for an answer that arrived but could not be read.
    ApiResponse unreadable;
    unreadable.statusCode = 200;
    const struct {
        std::exception_ptr error;
        const char* key;
    } cases[] = {
        {apiFailure(ApiKind::ReceiveTimeout), "order_outcome_unknown"},
        {apiFailure(ApiKind::OutcomeUnknown), "order_connection_broke"},
        {std::make_exception_ptr(ApiException(ApiKind::OutcomeUnknown, {}, unreadable)),
            "order_answer_unreadable"},
    };
    // A receive timeout, an OutcomeUnknown with no answer, and an OutcomeUnknown with a 200 answer
    // each lead to a different key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(saleOutcomeUnknownKey(c.error), QString::fromUtf8(c.key));
        // Each key must have a text of its own in the table, not an empty one.
        EXPECT_NE(readyText(QString::fromUtf8(c.key)), QString()) << "a text of its own";
    }
}

TEST(FailureKey, ARecordWithoutIdIsRefusedWithItsOwnText)
{
    // A missing id has a key of its own, distinct from the generic unexpected-error text.
    const auto error = std::make_exception_ptr(MissingRecordIdError("no id"));
    EXPECT_EQ(failureKey(error), QStringLiteral("missing_record_id"));
    EXPECT_NE(Failure::kindOf(error), Failure::Kind::connection) << "never saved offline instead";
}

// An answer of the wrong shape, one that is not JSON, or one that cannot be believed says so.
TEST(FailureKey, AnAnswerThatCannotBeReadIsSaidToBeSoAndIsNoConnectionError)
{
    // A JSON value of the wrong type, text that is not JSON, and an answer that repeats a page all
    // lead to the same key.
    const std::exception_ptr errors[] = {
        std::make_exception_ptr(json::JsonReadError("data", "object")),
        std::make_exception_ptr(json::JsonParseError("bad json")),
        std::make_exception_ptr(MalformedAnswerError("page 1 again")),
    };
    for (const auto& error : errors) {
        EXPECT_EQ(failureKey(error), QStringLiteral("server_data_unreadable"));
        EXPECT_NE(Failure::kindOf(error), Failure::Kind::connection);
    }
}

TEST(FailureKey, OtherErrorsAreUnexpectedAndNeverConnectionErrors)
{
    // A standard exception with a message, a thrown int and a null pointer all give the generic
    // text. The runtime_error's own message is never shown.
    const std::exception_ptr errors[] = {
        std::make_exception_ptr(std::runtime_error("Product not found")),
        std::make_exception_ptr(42),
        std::exception_ptr(),
    };
    for (const auto& error : errors) {
        EXPECT_EQ(failureKey(error), QStringLiteral("Unexpected error occurred"));
        EXPECT_NE(Failure::kindOf(error), Failure::Kind::connection);
    }
}

TEST(FailureKey, ALocalDatabaseFailureIsToldInTheCashiersWordsAndTheDetailIsLogged)
{
    using DbKind = LocalDatabaseError::Kind;
    // Only DiskFull has a text of its own. The other kinds show the generic text, and for them the
    // full detail, path included, must reach the log.
    const std::string detail = "Local database /home/cashier/.local/share/pos/pos.db: write failed";
    const struct {
        DbKind kind;
        const char* text;
    } cases[] = {
        {DbKind::Unwritable, "Unexpected error occurred"},
        {DbKind::Unreadable, "Unexpected error occurred"},
        {DbKind::UnsupportedValue, "Unexpected error occurred"},
        {DbKind::DiskFull, "local_storage_full"},
    };
    // Static because the handler is a lambda without captures, turned into a function pointer, and
    // so it can reach only static storage.
    static QStringList logged;
    for (const auto& c : cases) {
        logged.clear();
        // The handler replaces the current one only around this one call and is restored at once,
        // so logging elsewhere in the run is untouched.
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                         const QString& message) { logged << message; });
        const QString text
            = failureKey(std::make_exception_ptr(LocalDatabaseError(c.kind, detail)));
        qInstallMessageHandler(previous);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << int(c.kind);
        // The log is checked only for kinds that show the generic text. Whether DiskFull logs its
        // detail is not asserted.
        if (c.kind != DbKind::DiskFull) {
            EXPECT_TRUE(logged.join(u' ').contains(QString::fromStdString(detail))) << int(c.kind);
        }
    }
}

} // namespace
