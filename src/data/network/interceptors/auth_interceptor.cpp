#include "data/network/interceptors/auth_interceptor.h"

#include <string>

#include "core/http/api_exception.h"
#include "core/http/http_headers.h"
#include "core/i18n/app_localizations.h"

QCoro::Task<void> AuthInterceptor::onRequest(ApiRequest& request)
{
    const std::optional<QString> token = co_await m_providers.token();
    if (token && !token->isEmpty()) {
        const QByteArray bearer = "Bearer " + token->toUtf8();
        // A value that would add a line of its own, or that no back end takes, is never sent:
        // the sign-in it stands for is over, and a new one is asked for.
        if (!HttpHeaders::carriable(bearer)) {
            const std::string text = translate("sign_in_token_unusable").toStdString();
            throw SessionEndedError(text.c_str(), false);
        }
        request.headers.putIfAbsent("Authorization", bearer);
    }

    const std::optional<QString> language = co_await m_providers.language();
    if (language && !language->isEmpty() && HttpHeaders::carriable(language->toUtf8()))
        request.headers.putIfAbsent("X-Localization", language->toUtf8());

    const std::optional<qint64> storeId = co_await m_providers.storeId();
    if (storeId)
        request.headers.putIfAbsent("X-Store-ID", QByteArray::number(*storeId));
}
