/*
 * Declares the currency list, insert, update and remove calls as QCoro tasks that share one
 * ApiClient.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/currency.h"

class CurrencyApi {
public:
    explicit CurrencyApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<CurrenciesResponse> getCurrencies();
    QCoro::Task<Currency> insert(Currency currency);
    QCoro::Task<Currency> update(Currency currency);
    QCoro::Task<bool> remove(Currency currency);

private:
    /* Borrowed, not owned: the client must outlive this object. */
    ApiClient& m_client;
};
