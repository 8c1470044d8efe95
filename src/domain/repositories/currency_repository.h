#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/currency.h"

// The store's currencies; kept only on the back end.
class CurrencyRepository {
public:
    virtual ~CurrencyRepository() = default;

    virtual QCoro::Task<CurrenciesResponse> getCurrencies() = 0;
    virtual QCoro::Task<Currency> insert(Currency currency) = 0;
    virtual QCoro::Task<Currency> update(Currency currency) = 0;
    virtual QCoro::Task<bool> remove(Currency currency) = 0;
};
