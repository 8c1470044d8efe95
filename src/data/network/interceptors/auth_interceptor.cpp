#include "data/network/interceptors/auth_interceptor.h"

QCoro::Task<void> AuthInterceptor::onRequest(ApiRequest& request)
{
    const std::optional<QString> token = co_await m_providers.token();
    if (token && !token->isEmpty())
        request.headers.putIfAbsent("Authorization", "Bearer " + token->toUtf8());

    const std::optional<QString> language = co_await m_providers.language();
    if (language && !language->isEmpty())
        request.headers.putIfAbsent("X-Localization", language->toUtf8());

    const std::optional<qint64> storeId = co_await m_providers.storeId();
    if (storeId)
        request.headers.putIfAbsent("X-Store-ID", QByteArray::number(*storeId));
}
