/*
 * Wraps each use-case call in a StoreAction. List fetches go through m_fetching, built as
 * newestWins, whose loading state is forwarded as this store's loadingChanged. Insert, update and
 * remove go through m_saving, and on success each calls getCurrencies again. target() sends a copy
 * of the edited record.
 */
#include "presentation/currency/store/currency_store.h"

#include <QStringList>

CurrencyStore::CurrencyStore(
    CurrencyUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_fetching(m_errorStore.get(), StoreAction::Runs::newestWins), m_saving(m_errorStore.get())
{
    connect(&m_fetching, &StoreAction::loadingChanged, this, &CurrencyStore::loadingChanged);
}

void CurrencyStore::setCurrenciesResponse(std::optional<CurrenciesResponse> response)
{
    m_currenciesResponse = std::move(response);
    emit currenciesResponseChanged();
}

void CurrencyStore::setCurrency(std::shared_ptr<Currency> currency)
{
    // Setting the same pointer again emits nothing.
    if (currency == m_currency)
        return;
    m_currency = std::move(currency);
    emit currencyChanged();
}

void CurrencyStore::setCurrencyPosition(const QString& position)
{
    // No signal is emitted; the form redraws its preview itself.
    if (m_currency)
        m_currency->position = position;
}

void CurrencyStore::getCurrencies()
{
    QCoro::Task<CurrenciesResponse> work = m_useCases.getCurrencies.call();
    // The callback stores each answer. A failure stays in StoreAction, which was given the error
    // store, and the previous list stays.
    m_fetching.start(std::move(work),
        [this](const CurrenciesResponse& answer) { setCurrenciesResponse(answer); });
}

Currency CurrencyStore::target() const
{
    // A copy, so edits made after the call do not change what is sent; with no record, a new one
    // is sent.
    return m_currency ? *m_currency : Currency::makeNew();
}

QCoro::Task<ActionOutcome<Currency>> CurrencyStore::insert()
{
    Currency sent = target();
    QCoro::Task<Currency> work = m_useCases.insert.call(std::move(sent));
    return m_saving.run(std::move(work), [this](const Currency&) { getCurrencies(); });
}

QCoro::Task<ActionOutcome<Currency>> CurrencyStore::update()
{
    Currency sent = target();
    QCoro::Task<Currency> work = m_useCases.update.call(std::move(sent));
    return m_saving.run(std::move(work), [this](const Currency&) { getCurrencies(); });
}

QCoro::Task<ActionOutcome<bool>> CurrencyStore::remove()
{
    Currency sent = target();
    QCoro::Task<bool> work = m_useCases.remove.call(std::move(sent));
    return m_saving.run(std::move(work), [this](bool) { getCurrencies(); });
}

QString CurrencyStore::toString() const
{
    const auto describe = [](const auto& value) {
        // Each optional or pointer is printed as its JSON dump, or as "null" when empty.
        return value ? QString::fromStdString(value->toJson().dump()) : QStringLiteral("null");
    };
    const QStringList lines {
        QStringLiteral("currenciesResponse: ") + describe(m_currenciesResponse),
        QStringLiteral("currency: ") + describe(m_currency),
        QStringLiteral("loading: ")
            + (loading() ? QStringLiteral("true") : QStringLiteral("false")),
    };
    return lines.join(u'\n');
}
