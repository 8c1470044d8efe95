#include "presentation/context/current_context.h"

#include "domain/entities/store.h"
#include "domain/entities/user.h"

CurrentContext::CurrentContext(StoreSource store, UserSource user, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_user(std::move(user))
{ }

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
