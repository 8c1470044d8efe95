#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "core/http/interceptor.h"

// Adds the bearer token, the interface language and the selected store to every request.
// The providers are asked afresh for each request, so signing in or switching store or
// language takes effect on the next one. Every value is checked before it is written
// (HttpHeaders::carriable): a token that is not ends the sign-in (SessionEndedError) and the
// request is not sent; a language that is not is left out.
class AuthInterceptor final : public Interceptor {
public:
    struct Providers {
        std::function<QCoro::Task<std::optional<QString>>()> token;
        std::function<QCoro::Task<std::optional<qint64>>()> storeId;
        std::function<QCoro::Task<std::optional<QString>>()> language;
    };

    explicit AuthInterceptor(Providers providers) : m_providers(std::move(providers)) { }

    QCoro::Task<void> onRequest(ApiRequest& request) override;

private:
    Providers m_providers;
};
