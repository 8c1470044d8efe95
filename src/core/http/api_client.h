#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/http/api_request.h"
#include "core/http/api_response.h"
#include "core/http/interceptor.h"
#include "core/http/query_string.h"

class HttpTransport;

// The back end's address this program was built for, ending in "/api".
QString builtInApiBaseUrl();

struct ApiClientConfig {
    // The back end's base address, ending in "/api".
    QString baseUrl = builtInApiBaseUrl();
    // Longest silence while waiting for the answer, from the moment the request was sent and
    // between received chunks.
    std::chrono::milliseconds receiveTimeout {15000};
    // Longest time to connect and hand over the request.
    std::chrono::milliseconds connectTimeout {30000};
    // Largest answer taken, as it arrives (after decompression): a larger one is malformed
    // (MalformedAnswerError) and is dropped before it is held whole. A page of a catalogue
    // download is a few hundred kilobytes.
    qint64 maxAnswerBytes = 16 * 1024 * 1024;
};

// The one HTTP client of the program. Statuses 200..299 succeed; every other outcome throws
// ApiException. Certificates are always validated. The requests go through the network module,
// loaded at the first request if it is not yet; without it every request fails as not
// connected.
class ApiClient {
public:
    explicit ApiClient(ApiClientConfig config = {});
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    // Appends interceptors; each stage visits them in the order they were added.
    void addInterceptors(std::vector<std::shared_ptr<Interceptor>> interceptors);

    const ApiClientConfig& config() const { return m_config; }
    // The base address followed by path ("/orders").
    QString url(const QString& path) const { return m_config.baseUrl + path; }

    // `query` is an encoded query string (without "?"), appended as it is.
    QCoro::Task<ApiResponse> get(const QString& address, const QByteArray& query = {});
    // The query map encoded by encodeQuery: texts as query components, absent values bare.
    QCoro::Task<ApiResponse> get(const QString& address, const QList<QueryItem>& query);
    // As get, for a page of a long list: the answer's "data" comes in ApiResponse::listed.
    QCoro::Task<ApiResponse> getPage(const QString& address, const QList<QueryItem>& query);
    QCoro::Task<ApiResponse> post(const QString& address, ApiBody body = {});
    QCoro::Task<ApiResponse> put(const QString& address, ApiBody body = {});
    QCoro::Task<ApiResponse> deleteRequest(const QString& address, ApiBody body = {});

    QCoro::Task<ApiResponse> send(ApiRequest request);

private:
    QCoro::Task<ApiResponse> transfer(const ApiRequest& request);
    void notifyError(const ApiRequest& request, const ApiException& failure);

    ApiClientConfig m_config;
    std::unique_ptr<HttpTransport> m_transport;
    std::vector<std::shared_ptr<Interceptor>> m_interceptors;
};
