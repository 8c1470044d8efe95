#include "data/network/api/currency_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<CurrenciesResponse> CurrencyApi::getCurrencies()
{
    const ApiResponse r = co_await m_client.get(m_client.url(QStringLiteral("/currencies")));
    co_return apiAnswer::whole<CurrenciesResponse>(r);
}

QCoro::Task<Currency> CurrencyApi::insert(Currency currency)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/currencies")), currency.toJson());
    co_return apiAnswer::whole<Currency>(r);
}

QCoro::Task<Currency> CurrencyApi::update(Currency currency)
{
    const ApiResponse r = co_await m_client.put(
        m_client.url(Endpoints::updateCurrency(currency.id)), currency.toJson());
    co_return apiAnswer::whole<Currency>(r);
}

QCoro::Task<bool> CurrencyApi::remove(Currency currency)
{
    const ApiResponse r
        = co_await m_client.deleteRequest(m_client.url(Endpoints::updateCurrency(currency.id)));
    co_return apiAnswer::success(r);
}
