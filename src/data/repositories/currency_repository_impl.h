/*
 * Currency repository backed only by a CurrencyApi held by reference. The API object must outlive
 * the repository, and no other state is kept.
 */
#pragma once

#include "data/network/api/currency_api.h"
#include "domain/repositories/currency_repository.h"

class CurrencyRepositoryImpl final : public CurrencyRepository {
public:
    explicit CurrencyRepositoryImpl(CurrencyApi& api) : m_api(api) { }

    QCoro::Task<CurrenciesResponse> getCurrencies() override;
    QCoro::Task<Currency> insert(Currency currency) override;
    QCoro::Task<Currency> update(Currency currency) override;
    QCoro::Task<bool> remove(Currency currency) override;

private:
    CurrencyApi& m_api;
};
