#pragma once

#include <functional>

#include <QString>

#include "core/http/interceptor.h"

// Prints every request, answer and failure to the console. Credentials never appear: the
// Authorization value and password and token members are masked, in bodies of any shape.
class LoggingInterceptor final : public Interceptor {
public:
    using Print = std::function<void(const QString& line)>;

    static constexpr const char* mask = "******";
    // Longer bodies are cut to this many characters.
    static constexpr qsizetype maxLoggedBodyChars = 4096;

    // Without a print function, lines go to the "pos.http" logging category.
    explicit LoggingInterceptor(Print print = {});

    QCoro::Task<void> onRequest(ApiRequest& request) override;
    void onResponse(const ApiRequest& request, const ApiResponse& response) override;
    void onError(const ApiRequest& request, const ApiException& failure) override;

    // A copy of value with every secret member replaced by the mask, at any depth.
    static Json maskSecrets(const Json& value);

private:
    void printPayload(const Json& map) const;
    // A body that is not a JSON map: masked as text, cut like any body.
    void printText(const QString& body) const;

    Print m_print;
};
