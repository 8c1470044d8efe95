#pragma once

// A stand-in for the back end: a real HTTP/1.1 server on 127.0.0.1 running on its own thread.
// It answers every endpoint the client calls from in-memory data kept per store, pages lists
// in the back end's envelope, records every request it receives, and can be switched to fail.
//
// Destroy every QNetworkAccessManager that talked to it before destroying it: an idle
// keep-alive connection otherwise holds the server's shutdown for seconds.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/json/json.h"

namespace test {

struct RecordedPart {
    std::string name;
    std::string content;
    std::string fileName; // empty for a text field
    std::string contentType;
};

struct RecordedRequest {
    std::string method;
    std::string path; // "/api/orders"
    std::string rawQuery; // as it travelled, without "?"; empty when none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Json json; // the parsed body when it was JSON, else null
    std::vector<RecordedPart> parts; // multipart fields in the order received

    // The header's value (names compare without regard to case).
    std::optional<std::string> header(const std::string& name) const;
    const RecordedPart* part(const std::string& name) const;
};

struct Failure {
    enum class Kind {
        None,
        Unauthenticated, // 401 {"message":"Unauthenticated."}
        Validation, // 422 {"message": message}
        ServerError, // `status` (500 unless set) with an HTML page
        Redirect, // 302 to `location` (by default another host and port), as a gateway answers
        MalformedJson, // 200, JSON content type, a body that is not JSON
        // Works the request out and answers it only after `delay`: a request that reaches the
        // back end late, applied after the client gave up when `delay` outlasts its receive
        // time-out.
        Delay,
        // Malformed pages of a paged list:
        RepeatedPage, // every page answered is page 1
        EndlessPages, // counts a billion pages; those past the records are empty
        ShiftedPages, // later pages start a record early, as after a record was put first
        ShortPages, // one page, the last, with a quarter of the records it counts
        // Answers that cannot be read, of requests worked out as usual (a change is applied):
        CorruptGzip, // "Content-Encoding: gzip" over a body that does not inflate
        MislabelledEncoding, // the JSON as it is, under "Content-Encoding: gzip"
        TruncatedJson, // the first half of the JSON, still said to be JSON
        HtmlPage, // 200 with an HTML page, as a captive portal or a gateway answers
        NullData, // the answer with "data" null
        EmptyCreated, // 201 with no body at all
        TextId, // the answer with the record's "id" written as text
        // An answer that cannot be read, of a request that is never worked out (nothing is
        // applied), as from a gateway that closed the connection before forwarding it.
        ClosedBeforeForwarding,
    };
    Kind kind = Kind::None;
    std::string message = "The given data was invalid.";
    std::chrono::milliseconds delay {0};
    // Only requests whose path contains this text fail; empty matches every request.
    std::string pathContains;
    // How many requests fail before the switch turns itself off; -1 for all.
    int times = -1;
    // The status of a ServerError.
    int status = 500;
    // Where a Redirect points; empty for another host and port on loopback, with the path and
    // query of the request.
    std::string location = {};
};

// A port on loopback held bound and never listened on: connections to it are refused, and no
// other process (a test running beside this one) can take it while it is held, as it could take a
// port bound and closed again.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // "http://127.0.0.1:<port>/api"
    QString baseUrl() const;
    // Lets go of the port, for a back end to listen on it next; gives the port.
    int release();

private:
    int m_fd = -1;
    int m_port = 9; // discard, where nothing listens either, should no port be free
};

class FakeBackend {
public:
    // Starts on 127.0.0.1 at a free port.
    FakeBackend();
    // Starts at the given address and port; throws std::runtime_error when it cannot bind.
    FakeBackend(const std::string& host, int port);
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>/api"
    QString baseUrl() const;
    // A base address on loopback where nothing listens while the process runs (a ClosedPort held
    // until it ends): connections are refused.
    static QString closedBaseUrl();

    // Seeding. Records are stored as given, with an "id" added when missing.
    qint64 addUser(Json user, const std::string& password);
    // A bearer token that signs in as the user.
    std::string issueToken(qint64 userId);
    // Forgets every token issued so far, as a back end that ended the sessions: a request that
    // carries one is answered 401 "Unauthenticated."; a new sign-in gets a new token.
    void revokeTokens();
    // Every token issued from now on ends with `suffix`, as a back end that writes its tokens
    // carelessly (a line break in one) would give them.
    void setTokenSuffix(std::string suffix);
    // A store owned by the user (role "owner", every permission).
    qint64 addStore(Json store, qint64 ownerId);
    void addMember(qint64 storeId, qint64 userId, const std::string& roleName);
    // collection: "categories", "products", "customers", "tables", "orders", "currencies",
    // "suppliers", "ingredients", "stocks", "printers".
    qint64 add(qint64 storeId, const std::string& collection, Json record);
    std::vector<Json> records(qint64 storeId, const std::string& collection) const;
    // Changes a record as an edit at the back end does (its "updated_at" now) and puts it
    // first: the lists are ordered by latest change.
    void edit(qint64 storeId, const std::string& collection, qint64 id, const Json& changes);
    // Empties one collection of the store, for a test that seeds it anew.
    void clear(qint64 storeId, const std::string& collection);
    std::optional<Json> store(qint64 storeId) const;
    // Sets one field of a store's record, as the back end would after a change elsewhere.
    void setStoreField(qint64 storeId, const std::string& key, Json value);
    std::optional<Json> user(qint64 userId) const;
    // Products found by the global barcode lookup, whatever the store.
    void addGlobalProduct(Json product);
    // Serves the files of the folder under "/storage/demo/" (the demo's product pictures).
    void servePictures(const std::string& folder);
    // Writes a 16 px red picture into `folder`, serves the folder as servePictures does and
    // answers the picture's address: a record pointing there shows red once its picture loaded.
    std::string serveRedPicture(const QString& folder);
    // Whether requests other than sign-in and registration need a bearer token (default on).
    void setRequireAuth(bool on);

    // Requests received so far, oldest first.
    std::vector<RecordedRequest> requests() const;
    std::optional<RecordedRequest> lastRequest() const;
    void clearRequests();
    // Whether every request received so far has been answered: none is being worked out,
    // delayed or held at a gate. With a request the test sent after an action, the sentinel
    // that what the action asked of the back end is done.
    bool idle() const;

    void setFailure(Failure failure);
    // Records with these uuids in a send-temp upload are answered under "errors" and not stored.
    void refuseUploads(std::vector<std::string> uuids);
    void clearFailure() { setFailure({}); }

    // Answers to requests of the method whose path (with its query) contains the text are
    // worked out when they arrive, from the data as it is then, but sent only once the gate
    // opens: a test puts answers in the order it needs without timing. Answers the gate already
    // holds are sent when it opens; later requests pass.
    int closeGate(const std::string& method, const std::string& pathContains);
    // The same for requests held before they are worked out: what they change happens when
    // the gate opens, as at a back end slower than the client's patience (a request it receives
    // late). Opened by openGate; a held request is among requests() only once it is let
    // through. With a `count`, only the next `count` matching requests are held; later ones
    // pass.
    int holdRequests(const std::string& method, const std::string& pathContains, int count = -1);
    // How many answers (or held requests) the gate holds now.
    int waitingAt(int gate) const;
    void openGate(int gate);

    // The JSON answers to requests of the method whose path (with its query) contains the text
    // are handed to `rewrite` before they go out, as a back end that writes its lists otherwise
    // would (uuids in upper case, pages that do not add up). `rewrite` runs on the server's
    // thread and must not call the back end. A later call replaces it; an empty one ends it.
    using Rewrite = std::function<void(Json& answer)>;
    void rewriteAnswers(
        const std::string& method, const std::string& pathContains, Rewrite rewrite);

    struct Impl;

private:
    void start(const std::string& host, int port);

    std::unique_ptr<Impl> m_impl;
};

} // namespace test
