#include "data/repositories/store_repository_impl.h"

#include <exception>

#include "data/repositories/repository_support.h"
#include "utils/api_error_util.h"

QCoro::Task<StoresResponse> StoreRepositoryImpl::getStores(std::optional<bool> save)
{
    // Read on every call, so that a failed request finds it at hand.
    StoresResponse local = co_await m_stores.getStoresFromDb();
    std::exception_ptr failure;
    try {
        StoresResponse answer = co_await m_api.getStores();
        if (save == true) {
            repository::startWrite(m_stores.deleteAll());
            if (answer.data) {
                for (const auto& store : *answer.data)
                    repository::startWrite(m_stores.insert(*store));
            }
        }
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    // Without a copy kept here there is nothing to stand in for the answer: the failure is
    // the truth to tell (an empty list would read as a user with no stores).
    const bool kept = local.data && !local.data->empty();
    if (!ApiErrorUtil::isConnectionError(failure) || !kept)
        std::rethrow_exception(failure);
    co_return local;
}

QCoro::Task<StoreModel> StoreRepositoryImpl::getStore(qint64 id)
{
    StoreModel store = co_await m_api.getStore(id);
    repository::startWrite(m_preferences.saveStore(StoreModel::fromJson(store.toJson())));
    co_return store;
}

QCoro::Task<std::optional<StoreModel>> StoreRepositoryImpl::getLocalStore()
{
    co_return co_await m_preferences.getStore();
}

QCoro::Task<bool> StoreRepositoryImpl::saveLocalStore(std::optional<StoreModel> store)
{
    co_return co_await m_preferences.saveStore(std::move(store));
}

QCoro::Task<bool> StoreRepositoryImpl::forgetLocalStore()
{
    co_return co_await m_preferences.forgetStore();
}

QCoro::Task<StoreModel> StoreRepositoryImpl::insert(StoreModel store)
{
    co_return co_await m_api.insert(std::move(store));
}

QCoro::Task<StoreModel> StoreRepositoryImpl::update(StoreModel store)
{
    co_return co_await m_api.update(std::move(store));
}

QCoro::Task<bool> StoreRepositoryImpl::updateSetting(UpdateStoreSettingFormData setting)
{
    co_return co_await m_api.updateSetting(std::move(setting));
}

QCoro::Task<bool> StoreRepositoryImpl::remove(StoreModel store)
{
    co_return co_await m_api.remove(std::move(store));
}

QCoro::Task<StoreRolesResponse> StoreRepositoryImpl::getStoreRoles()
{
    co_return co_await m_api.getStoreRoles();
}

QCoro::Task<bool> StoreRepositoryImpl::hasUnsyncData()
{
    const auto customers = co_await m_customers.getTempCustomersFromDb();
    const auto products = co_await m_products.getTempProductsFromDb();
    const auto orders = co_await m_orders.getTempOrdersFromDb();
    co_return !customers.empty() || !products.empty() || !orders.empty();
}

QCoro::Task<bool> StoreRepositoryImpl::clearLocalData()
{
    co_await m_products.deleteAll();
    co_await m_customers.deleteAll();
    co_await m_orders.deleteAll();
    co_await m_categories.deleteAll();
    co_return true;
}
