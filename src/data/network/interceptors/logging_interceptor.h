#pragma once

#include <functional>
#include <unordered_map>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include "core/http/interceptor.h"

// Prints every request, answer and failure to the console: its method, address (the query's
// values masked), status and how long it took. Headers and bodies, which hold customers' data, only
// while the "pos.http" category's debug messages are switched on
// (QT_LOGGING_RULES="pos.http.debug=true"); even then credentials never appear: the Authorization
// value and password and token members are masked, in bodies of any shape.
class LoggingInterceptor final : public Interceptor {
public:
    using Print = std::function<void(const QString& line)>;

    static constexpr const char* mask = "******";
    // Longer bodies are cut to this many characters.
    static constexpr qsizetype maxLoggedBodyChars = 4096;

    // Without a print function, the lines of each request, answer or failure go to the
    // "pos.http" logging category as one message; while that category's info messages are
    // switched off, nothing is formatted at all.
    explicit LoggingInterceptor(Print print = {});

    QCoro::Task<void> onRequest(ApiRequest& request) override;
    void onResponse(const ApiRequest& request, const ApiResponse& response) override;
    void onError(const ApiRequest& request, const ApiException& failure) override;

    // A copy of value with every secret member replaced by the mask, at any depth.
    static Json maskSecrets(const Json& value);

private:
    class Lines;

    bool tracing() const;
    // Whether headers and bodies are printed too.
    bool detailed() const;
    // The request's address as printed: the query's values, which may be what a customer was
    // searched by, masked unless headers and bodies are printed too.
    QString address(const ApiRequest& request) const;
    // " (n ms)" since the request went out, once.
    QString took(const ApiRequest& request);
    // The console takes the lines as one message; a print function gets them one by one.
    void print(Lines& lines) const;
    // `listed`: the elements of a list the map holds empty (ApiResponse::listed). Adds the
    // payload's lines as one entry of several lines.
    static void printPayload(
        Lines& lines, const Json& map, const json::ListElements* listed = nullptr);
    // A body that is not a JSON map: masked as text, cut like any body.
    static void printText(Lines& lines, const QString& body);

    Print m_print;
    // When each request on its way went out.
    std::unordered_map<const ApiRequest*, QElapsedTimer> m_sent;
};
