#pragma once

#include <functional>

#include <QString>

#include "core/http/interceptor.h"

// Prints every request, answer and failure to the console. Credentials never appear: the
// Authorization value and password and token members are masked.
class LoggingInterceptor final : public Interceptor {
public:
    using Print = std::function<void(const QString& line)>;

    static constexpr const char* mask = "******";

    // Without a print function, lines go to the "pos.http" logging category.
    explicit LoggingInterceptor(Print print = {});

    QCoro::Task<void> onRequest(ApiRequest& request) override;
    void onResponse(const ApiRequest& request, const ApiResponse& response) override;
    void onError(const ApiRequest& request, const ApiException& failure) override;

    // A copy of value with every secret member replaced by the mask, at any depth.
    static Json maskSecrets(const Json& value);

private:
    void printPayload(const Json& map) const;

    Print m_print;
};
