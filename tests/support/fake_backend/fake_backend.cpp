/*
 * Lets a test drive the fake back end: start builds the Impl, registers the routes, binds the
 * server and runs it on its own thread, and every other method reads or changes Impl under the
 * single lock `state.mutex`, which covers State and Impl's own fields alike (recorded requests,
 * gates, failure, rewrite). Seeding goes through State, while the failure, gate and rewrite
 * setters only store what the routes consult. The destructor sets `stopping` and wakes `wake`
 * before stopping the server and joining its thread. ClosedPort holds a loopback port bound but
 * never listening, so connections to it are refused.
 */
#include "support/fake_backend/fake_backend.h"

#include <algorithm>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include <QDir>
#include <QImage>

#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/fake_backend/fake_backend_impl.h"
#include "support/fake_backend/routing.h"

namespace test {

// Scans the headers in order and returns the first whose name matches ignoring case, so a repeated
// header gives only its first value.
std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive)
            == 0)
            return value;
    }
    return std::nullopt;
}

// Names compare exactly here, unlike headers; the pointer points into `parts` and is valid only
// while this request lives unchanged.
const RecordedPart* RecordedRequest::part(const std::string& name) const
{
    for (const RecordedPart& p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

FakeBackend::FakeBackend()
{
    // Port 0 asks the system for any free port; start reads back the one it got.
    start("127.0.0.1", 0);
}

FakeBackend::FakeBackend(const std::string& host, int port)
{
    start(host, port);
}

void FakeBackend::start(const std::string& host, int port)
{
    // Routes are registered before binding and before the thread starts, so the first request
    // already finds them.
    m_impl = std::make_unique<Impl>();
    registerRoutes(*m_impl);
    m_impl->host = host;
    // As production web servers do, an answer goes out whole at once. Without it the second
    // of the two sends an answer takes (headers, then body) waited for the client to
    // acknowledge the first, which a client delays on a kept connection: every answer after
    // a connection's first came some 40 ms late.
    m_impl->server.set_tcp_nodelay(true);
    // bind_to_any_port gives the chosen port or a negative number; when bind_to_port fails the
    // port stays 0, so the check below catches both.
    if (port == 0)
        m_impl->port = m_impl->server.bind_to_any_port(host);
    else if (m_impl->server.bind_to_port(host, port))
        m_impl->port = port;
    if (m_impl->port <= 0)
        throw std::runtime_error(
            "fake back end: cannot listen on " + host + ":" + std::to_string(port));
    // The thread holds a raw Impl pointer; this is sound because the destructor joins the thread
    // before m_impl is freed.
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->server.listen_after_bind(); });
    // The socket already listens, so early connections wait in its backlog; this only makes
    // sure the accept loop runs before the first test request.
    while (!m_impl->server.is_running())
        std::this_thread::yield();
}

// `stopping` is set under the lock before `wake` is notified, so a thread waiting on `wake` and
// checking `stopping` cannot miss it; only then is the server stopped and its thread joined.
FakeBackend::~FakeBackend()
{
    {
        std::lock_guard lock(m_impl->state.mutex);
        m_impl->stopping = true;
    }
    m_impl->wake.notify_all();
    m_impl->server.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

int FakeBackend::port() const
{
    return m_impl->port;
}

void FakeBackend::servePictures(const std::string& folder)
{
    m_impl->server.set_mount_point("/storage/demo", folder);
}

std::string FakeBackend::serveRedPicture(const QString& folder)
{
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    if (!red.save(QDir(folder).filePath(QStringLiteral("red.png"))))
        throw std::runtime_error("the test picture could not be written");
    servePictures(folder.toStdString());
    return baseUrl()
        .replace(QStringLiteral("/api"), QStringLiteral("/storage/demo/red.png"))
        .toStdString();
}

QString FakeBackend::baseUrl() const
{
    // Uses the host given to start, so a back end bound elsewhere answers with that host.
    return QStringLiteral("http://%1:%2/api").arg(QString::fromStdString(m_impl->host)).arg(port());
}

ClosedPort::ClosedPort()
{
    // Binding to port 0 lets the kernel choose, and getsockname reads the choice back; any failure
    // closes the socket and keeps the default port 9. listen is never called, so connections are
    // refused.
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
    else
        release();
}

ClosedPort::~ClosedPort()
{
    release();
}

QString ClosedPort::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

// Closes the socket at most once; later calls, including the destructor's, only return the port.
int ClosedPort::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    return m_port;
}

QString FakeBackend::closedBaseUrl()
{
    // A function-local static, made on first call and held until the process ends, so every call
    // gives the same address.
    static const ClosedPort held;
    return held.baseUrl();
}

qint64 FakeBackend::addUser(Json user, const std::string& password)
{
    // Each seeding call locks because the server thread reads the same State while answering.
    std::lock_guard lock(m_impl->state.mutex);
    return m_impl->state.addUser(std::move(user), password);
}

std::string FakeBackend::issueToken(qint64 userId)
{
    std::lock_guard lock(m_impl->state.mutex);
    return m_impl->state.issueToken(userId);
}

void FakeBackend::setTokenSuffix(std::string suffix)
{
    std::lock_guard lock(m_impl->state.mutex);
    m_impl->state.tokenSuffix = std::move(suffix);
}

void FakeBackend::revokeTokens()
{
    std::lock_guard lock(m_impl->state.mutex);
    // Only the map is cleared; tokenCounter keeps counting, so new tokens never repeat a revoked
    // one.
    m_impl->state.tokens.clear();
}

qint64 FakeBackend::addStore(Json store, qint64 ownerId)
{
    std::lock_guard lock(m_impl->state.mutex);
    return m_impl->state.addStore(std::move(store), ownerId);
}

void FakeBackend::addMember(qint64 storeId, qint64 userId, const std::string& roleName)
{
    std::lock_guard lock(m_impl->state.mutex);
    // Replaces any role the user already held in the store, the owner's included.
    m_impl->state.members[storeId][userId] = roleName;
}

qint64 FakeBackend::add(qint64 storeId, const std::string& collection, Json record)
{
    std::lock_guard lock(m_impl->state.mutex);
    // An integer id is kept; a missing one or one of another type (an id written as text) is
    // replaced by a fresh one.
    if (!record.contains("id") || !record["id"].is_number_integer())
        record["id"] = m_impl->state.takeId();
    if (!record.contains("created_at"))
        record["created_at"] = currentTime();
    const qint64 id = record["id"].get<qint64>();
    // New records go last; edit is what moves a record to the front.
    m_impl->state.collection(storeId, collection).push_back(std::move(record));
    return id;
}

std::vector<Json> FakeBackend::records(qint64 storeId, const std::string& collection) const
{
    std::lock_guard lock(m_impl->state.mutex);
    return m_impl->state.collection(storeId, collection);
}

void FakeBackend::edit(
    qint64 storeId, const std::string& collection, qint64 id, const Json& changes)
{
    std::lock_guard lock(m_impl->state.mutex);
    std::vector<Json>& list = m_impl->state.collection(storeId, collection);
    // An id matching no record does nothing.
    const auto at = std::find_if(
        list.begin(), list.end(), [id](const Json& record) { return integer(record, "id") == id; });
    if (at == list.end())
        return;
    mergeInto(*at, changes);
    // Moves the record to the front and keeps the others in order: editing c in [a, b, c] gives
    // [c, a, b].
    std::rotate(list.begin(), at, at + 1);
}

void FakeBackend::clear(qint64 storeId, const std::string& collection)
{
    std::lock_guard lock(m_impl->state.mutex);
    m_impl->state.collection(storeId, collection).clear();
}

std::optional<Json> FakeBackend::store(qint64 storeId) const
{
    std::lock_guard lock(m_impl->state.mutex);
    if (const Json* s = m_impl->state.findStore(storeId))
        return *s;
    return std::nullopt;
}

void FakeBackend::setStoreField(qint64 storeId, const std::string& key, Json value)
{
    std::lock_guard lock(m_impl->state.mutex);
    if (Json* s = m_impl->state.findStore(storeId))
        (*s)[key] = std::move(value);
}

std::optional<Json> FakeBackend::user(qint64 userId) const
{
    std::lock_guard lock(m_impl->state.mutex);
    if (const Json* u = m_impl->state.findUser(userId))
        return m_impl->state.publicUser(*u);
    return std::nullopt;
}

void FakeBackend::addGlobalProduct(Json product)
{
    std::lock_guard lock(m_impl->state.mutex);
    // Only the presence of "id" is checked here, so an id of any type is kept, and no "created_at"
    // is added.
    if (!product.contains("id"))
        product["id"] = m_impl->state.takeId();
    m_impl->state.globalProducts.push_back(std::move(product));
}

void FakeBackend::setRequireAuth(bool on)
{
    std::lock_guard lock(m_impl->state.mutex);
    m_impl->state.requireAuth = on;
}

std::vector<RecordedRequest> FakeBackend::requests() const
{
    std::lock_guard lock(m_impl->state.mutex);
    return m_impl->requests;
}

std::optional<RecordedRequest> FakeBackend::lastRequest() const
{
    std::lock_guard lock(m_impl->state.mutex);
    if (m_impl->requests.empty())
        return std::nullopt;
    return m_impl->requests.back();
}

bool FakeBackend::idle() const
{
    std::lock_guard lock(m_impl->state.mutex);
    // `answering` counts requests received and not yet answered, read under the same lock that the
    // server's bookkeeping is expected to take.
    return m_impl->answering == 0;
}

void FakeBackend::clearRequests()
{
    std::lock_guard lock(m_impl->state.mutex);
    m_impl->requests.clear();
}

void FakeBackend::setFailure(Failure failure)
{
    std::lock_guard lock(m_impl->state.mutex);
    m_impl->failure = std::move(failure);
}

void FakeBackend::refuseUploads(std::vector<std::string> uuids)
{
    std::lock_guard lock(m_impl->state.mutex);
    // Replaces the earlier set; repeated uuids collapse into one.
    m_impl->refusedUploads = {uuids.begin(), uuids.end()};
}

int FakeBackend::closeGate(const std::string& method, const std::string& pathContains)
{
    std::lock_guard lock(m_impl->state.mutex);
    // Gate ids start at 1 and only grow, so an id is never reused.
    const int id = ++m_impl->lastGate;
    m_impl->gates[id] = AnswerGate {method, pathContains};
    return id;
}

int FakeBackend::holdRequests(const std::string& method, const std::string& pathContains, int count)
{
    std::lock_guard lock(m_impl->state.mutex);
    const int id = ++m_impl->lastGate;
    m_impl->gates[id] = AnswerGate {method, pathContains};
    // With the default count of -1 every matching request is held until the gate opens.
    m_impl->gates[id].beforeWorking = true;
    m_impl->gates[id].remaining = count;
    return id;
}

void FakeBackend::rewriteAnswers(
    const std::string& method, const std::string& pathContains, Rewrite rewrite)
{
    std::lock_guard lock(m_impl->state.mutex);
    // Only one rewrite exists at a time; a new call replaces the earlier one whatever its method
    // and path.
    m_impl->rewrite = AnswerRewrite {method, pathContains, std::move(rewrite)};
}

int FakeBackend::waitingAt(int gate) const
{
    std::lock_guard lock(m_impl->state.mutex);
    const auto found = m_impl->gates.find(gate);
    // An unknown gate id gives 0.
    return found == m_impl->gates.end() ? 0 : found->second.waiting;
}

void FakeBackend::openGate(int gate)
{
    {
        std::lock_guard lock(m_impl->state.mutex);
        const auto found = m_impl->gates.find(gate);
        if (found != m_impl->gates.end())
            found->second.open = true;
    }
    // Notifying after the lock is released lets woken threads take the mutex at once; an unknown
    // id only wakes waiters.
    m_impl->wake.notify_all();
}

} // namespace test
