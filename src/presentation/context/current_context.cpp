#include "presentation/context/current_context.h"

#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"

CurrentContext::CurrentContext(Sources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources))
{ }

std::shared_ptr<StoreModel> CurrentContext::store() const
{
    return m_sources.store ? m_sources.store() : nullptr;
}

std::shared_ptr<User> CurrentContext::user() const
{
    return m_sources.user ? m_sources.user() : nullptr;
}

bool CurrentContext::can(const QString& permission) const
{
    const std::shared_ptr<StoreModel> current = store();
    return current && current->can(permission);
}

bool CurrentContext::isRestaurant() const
{
    const std::shared_ptr<StoreModel> current = store();
    return current && current->isRestaurant();
}

std::shared_ptr<Currency> CurrentContext::primaryCurrency() const
{
    return m_sources.primaryCurrency ? m_sources.primaryCurrency() : nullptr;
}

std::shared_ptr<Currency> CurrentContext::secondaryCurrency() const
{
    return m_sources.secondaryCurrency ? m_sources.secondaryCurrency() : nullptr;
}

bool CurrentContext::hasConnection() const
{
    return !m_sources.hasConnection || m_sources.hasConnection();
}

QCoro::Task<void> CurrentContext::pushUnsentRecords()
{
    if (!m_sources.pushUnsentRecords)
        co_return;
    co_await m_sources.pushUnsentRecords();
}
