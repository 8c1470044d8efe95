#pragma once

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "core/http/api_exception.h"

// One HTTP request as it goes on the wire.
struct HttpExchange {
    QByteArray method;
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // The body of a request that changes data. Such a request goes out at most once: its body
    // is streamed with its length, never kept where the transport could send it again. Absent
    // for a request that only reads, which goes without a body and may be sent again.
    std::optional<QByteArray> body;
    // Replaces any Content-Type header when not empty (a multipart form names its boundary).
    QByteArray contentType;
    // Longest time to connect and hand over the request.
    std::chrono::milliseconds connectTimeout {30000};
    // Longest silence while waiting for the answer, from the moment the request was sent and
    // between received chunks.
    std::chrono::milliseconds receiveTimeout {15000};
    // Largest answer body taken; a larger one is dropped as it arrives (HttpOutcome::tooLarge).
    qint64 maxAnswerBytes = 16 * 1024 * 1024;
};

// An answer as it came, undecoded.
struct HttpAnswer {
    int statusCode = 0;
    QString reason;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray contentType;
    // As the transport's buffer held it (see ApiResponse::decodeBody for how it is parsed).
    QByteArray body;
};

// How an exchange ended. A time-out or a refused certificate leaves no answer; an answer whose
// status is outside 200..299 comes with a failure and the transport's text for it.
struct HttpOutcome {
    std::optional<HttpAnswer> answer;
    // Absent when the exchange succeeded.
    std::optional<ApiException::Kind> failure;
    QString errorText;
    // The status of the answer that came, also when its body was dropped; 0 when none came.
    int statusCode = 0;
    // The answer outgrew HttpExchange::maxAnswerBytes: no answer, no failure kind.
    bool tooLarge = false;
    // A successful answer came whose body could not be decoded (a corrupt compressed body, a
    // Content-Encoding that does not match it): no answer, no failure kind.
    bool undecodable = false;
};

// One request and its answer over the network, with the time-outs of the request. Certificates
// are always validated. A redirect is never followed: it is the answer, with its status, and
// the request's headers (the token) go nowhere else. A request that changes data and broke off
// after it went out ends as OutcomeUnknown, never as a connection error. Ending the awaiting task
// stops the exchange.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual QCoro::Task<HttpOutcome> exchange(const HttpExchange& request) = 0;
};
