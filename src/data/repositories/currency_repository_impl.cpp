/*
 * Each currency operation forwards its argument to the currency API and returns the awaited answer
 * unchanged; nothing is read from or written to a local store here.
 */
#include "data/repositories/currency_repository_impl.h"

QCoro::Task<CurrenciesResponse> CurrencyRepositoryImpl::getCurrencies()
{
    co_return co_await m_api.getCurrencies();
}

QCoro::Task<Currency> CurrencyRepositoryImpl::insert(Currency currency)
{
    co_return co_await m_api.insert(std::move(currency));
}

QCoro::Task<Currency> CurrencyRepositoryImpl::update(Currency currency)
{
    co_return co_await m_api.update(std::move(currency));
}

QCoro::Task<bool> CurrencyRepositoryImpl::remove(Currency currency)
{
    co_return co_await m_api.remove(std::move(currency));
}
