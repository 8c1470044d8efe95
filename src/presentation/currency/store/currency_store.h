#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/usecases/currency_use_cases.h"

// What the currency store runs, by name.
struct CurrencyUseCases {
    GetCurrenciesUseCase& getCurrencies;
    InsertCurrencyUseCase& insert;
    UpdateCurrencyUseCase& update;
    DeleteCurrencyUseCase& remove;
};

// The current store's currencies (kept on the back end only) and the currency the currency
// form creates or edits.
class CurrencyStore : public QObject {
    Q_OBJECT
public:
    CurrencyStore(CurrencyUseCases useCases, std::unique_ptr<ErrorStore> errorStore,
        QObject* parent = nullptr);

    ErrorStore& errorStore() { return *m_errorStore; }
    // Absent until the first answer; a failed request keeps the previous list.
    const std::optional<CurrenciesResponse>& currenciesResponse() const
    {
        return m_currenciesResponse;
    }
    // For an existing currency, the very object of the list's row.
    const std::shared_ptr<Currency>& currency() const { return m_currency; }
    // True while a list request runs.
    bool loading() const { return m_fetching.loading(); }

    void setCurrenciesResponse(std::optional<CurrenciesResponse> response);
    void setCurrency(std::shared_ptr<Currency> currency);
    // Sets the position of `currency` in place; nothing when there is none.
    void setCurrencyPosition(const QString& position);

    // Starts the list request and returns at once; the answer arrives in currenciesResponse.
    void getCurrencies();
    // Each acts on `currency` (a new one, position "before", when there is none) and reloads
    // the list on success without waiting. A failure goes to the error store.
    QCoro::Task<ActionOutcome<Currency>> insert();
    QCoro::Task<ActionOutcome<Currency>> update();
    QCoro::Task<ActionOutcome<bool>> remove();

    QString toString() const;

signals:
    void currenciesResponseChanged();
    void currencyChanged();
    void loadingChanged();

private:
    Currency target() const;

    CurrencyUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_fetching;
    StoreAction m_saving;
    std::optional<CurrenciesResponse> m_currenciesResponse;
    std::shared_ptr<Currency> m_currency;
};
