#include "data/network/api/store_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<StoresResponse> StoreApi::getStores()
{
    const ApiResponse r = co_await m_client.get(m_client.url(QStringLiteral("/stores")));
    co_return apiAnswer::whole<StoresResponse>(r);
}

QCoro::Task<StoreModel> StoreApi::getStore(qint64 id)
{
    const ApiResponse r = co_await m_client.get(m_client.url(Endpoints::getStore(id)));
    co_return apiAnswer::data<StoreModel>(r);
}

QCoro::Task<StoreModel> StoreApi::insert(StoreModel store)
{
    const ApiResponse r = co_await m_client.post(m_client.url(QStringLiteral("/stores")),
        apiForm::recordForm(store.toJson(), "image", store.imageUpload, false));
    co_return apiAnswer::dataOrEmpty<StoreModel>(r);
}

QCoro::Task<StoreModel> StoreApi::update(StoreModel store)
{
    const ApiResponse r = co_await m_client.post(m_client.url(Endpoints::updateStore(store.id)),
        apiForm::recordForm(store.toJson(), "image", store.imageUpload, true));
    co_return apiAnswer::whole<StoreModel>(r);
}

QCoro::Task<bool> StoreApi::remove(StoreModel store)
{
    const ApiResponse r
        = co_await m_client.deleteRequest(m_client.url(Endpoints::updateStore(store.id)));
    co_return apiAnswer::success(r);
}

QCoro::Task<StoreRolesResponse> StoreApi::getStoreRoles()
{
    const ApiResponse r = co_await m_client.get(m_client.url(QStringLiteral("/store-roles")));
    co_return apiAnswer::whole<StoreRolesResponse>(r);
}

QCoro::Task<bool> StoreApi::updateSetting(UpdateStoreSettingFormData form)
{
    const Json body = form.toPostData();
    const std::optional<qint64> storeId = form.store ? form.store->id : std::nullopt;
    co_await m_client.put(m_client.url(Endpoints::updateStoreSetting(storeId)), body);
    co_return true;
}
