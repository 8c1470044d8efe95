/*
 * Store calls over ApiClient: list, single store, create, change and delete, plus store roles and
 * settings. Insert and update send a form with an optional "image" upload. updateSetting sends a
 * PUT whose answer is never read.
 */
#include "data/network/api/store_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<StoresResponse> StoreApi::getStores()
{
    const QString address = m_client.url(QStringLiteral("/stores"));
    const ApiResponse r = co_await m_client.get(address);
    co_return apiAnswer::whole<StoresResponse>(r);
}

QCoro::Task<StoreModel> StoreApi::getStore(qint64 id)
{
    const QString address = m_client.url(Endpoints::getStore(id));
    const ApiResponse r = co_await m_client.get(address);
    co_return apiAnswer::data<StoreModel>(r);
}

QCoro::Task<StoreModel> StoreApi::insert(StoreModel store)
{
    const QString address = m_client.url(QStringLiteral("/stores"));
    // The final false marks an insert; update passes true.
    ApiBody body = apiForm::recordForm(store.toJson(), "image", store.imageUpload, false);
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::created(apiAnswer::dataOrEmpty<StoreModel>(r));
}

QCoro::Task<StoreModel> StoreApi::update(StoreModel store)
{
    const QString address = m_client.url(Endpoints::updateStore(store.id));
    // Sent as a POST even though this is an update. The form builder gets true, and the whole
    // answer is read.
    ApiBody body = apiForm::recordForm(store.toJson(), "image", store.imageUpload, true);
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::whole<StoreModel>(r);
}

QCoro::Task<bool> StoreApi::remove(StoreModel store)
{
    // The delete goes to the same per-id address as update.
    const QString address = m_client.url(Endpoints::updateStore(store.id));
    const ApiResponse r = co_await m_client.deleteRequest(address);
    co_return apiAnswer::success(r);
}

QCoro::Task<StoreRolesResponse> StoreApi::getStoreRoles()
{
    const QString address = m_client.url(QStringLiteral("/store-roles"));
    const ApiResponse r = co_await m_client.get(address);
    co_return apiAnswer::whole<StoreRolesResponse>(r);
}

QCoro::Task<bool> StoreApi::updateSetting(UpdateStoreSettingFormData form)
{
    const Json body = form.toPostData();
    // Without a store on the form, nullopt is passed to the endpoint builder.
    const std::optional<qint64> storeId = form.store ? form.store->id : std::nullopt;
    const QString address = m_client.url(Endpoints::updateStoreSetting(storeId));
    // The answer is ignored, and true is returned once the request completes.
    co_await m_client.put(address, body);
    co_return true;
}
