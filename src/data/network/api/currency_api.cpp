/*
 * Currency calls over ApiClient. List and insert use the literal "/currencies" path, while update
 * and remove build a per-id address from Endpoints. Each call awaits one request and reads the
 * answer through apiAnswer.
 */
#include "data/network/api/currency_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<CurrenciesResponse> CurrencyApi::getCurrencies()
{
    const QString address = m_client.url(QStringLiteral("/currencies"));
    const ApiResponse r = co_await m_client.get(address);
    co_return apiAnswer::whole<CurrenciesResponse>(r);
}

QCoro::Task<Currency> CurrencyApi::insert(Currency currency)
{
    const QString address = m_client.url(QStringLiteral("/currencies"));
    ApiBody body = currency.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    // Unlike the category insert, the record is read with whole before it is passed through
    // created, not with dataOrEmpty.
    co_return apiAnswer::created(apiAnswer::whole<Currency>(r));
}

QCoro::Task<Currency> CurrencyApi::update(Currency currency)
{
    const QString address = m_client.url(Endpoints::updateCurrency(currency.id));
    ApiBody body = currency.toJson();
    const ApiResponse r = co_await m_client.put(address, std::move(body));
    co_return apiAnswer::whole<Currency>(r);
}

QCoro::Task<bool> CurrencyApi::remove(Currency currency)
{
    // The delete goes to the same per-id address as update.
    const QString address = m_client.url(Endpoints::updateCurrency(currency.id));
    const ApiResponse r = co_await m_client.deleteRequest(address);
    co_return apiAnswer::success(r);
}
