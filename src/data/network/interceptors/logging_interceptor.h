#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "core/http/interceptor.h"

// Prints every request, answer and failure to the console. Credentials never appear: the
// Authorization value and password and token members are masked, in bodies of any shape.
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
    bool tracing() const;
    // `payload`: the index of the one entry of `lines` that holds several lines (a payload's
    // text), or -1. The console takes it as it is; a print function gets its lines one by one.
    void print(const QStringList& lines, qsizetype payload = -1) const;
    // `listed`: the elements of a list the map holds empty (ApiResponse::listed). Appends the
    // payload's lines as one entry and answers its index.
    static qsizetype printPayload(
        QStringList& lines, const Json& map, const json::ListElements* listed = nullptr);
    // A body that is not a JSON map: masked as text, cut like any body.
    static void printText(QStringList& lines, const QString& body);

    Print m_print;
};
