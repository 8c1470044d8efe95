/*
 * Holds the session's shared state and emits one change signal per setter. selectStore writes both
 * currencies before the store, so a storeChanged listener already reads the new store's
 * currencies. The offline push is a stored callable, awaited only when one has been set.
 */
#include "presentation/context/current_context.h"

#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"

CurrentContext::CurrentContext(QObject* parent) : QObject(parent)
{ }

bool CurrentContext::can(const QString& permission) const
{
    return m_store && m_store->can(permission);
}

bool CurrentContext::isRestaurant() const
{
    return m_store && m_store->isRestaurant();
}

QCoro::Task<void> CurrentContext::pushUnsentRecords()
{
    // Without a push set, the task ends at once.
    if (!m_push)
        co_return;
    co_await m_push();
}

void CurrentContext::selectStore(std::shared_ptr<StoreModel> store)
{
    // A null store clears both currencies too.
    m_primaryCurrency = store ? store->primaryCurrency : nullptr;
    m_secondaryCurrency = store ? store->secondaryCurrency : nullptr;
    setStore(std::move(store));
    emit primaryCurrencyChanged();
    emit secondaryCurrencyChanged();
}

void CurrentContext::setStore(std::shared_ptr<StoreModel> store)
{
    m_store = std::move(store);
    emit storeChanged();
}

void CurrentContext::setUser(std::shared_ptr<User> user)
{
    m_user = std::move(user);
    emit userChanged();
}

void CurrentContext::setConnection(bool hasConnection)
{
    m_hasConnection = hasConnection;
    emit connectionChanged();
}

void CurrentContext::setUnsentRecordsPush(std::function<QCoro::Task<void>()> push)
{
    m_push = std::move(push);
}
