/*
 * Declares the store calls, including roles and store settings.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/store.h"
#include "domain/entities/store_role.h"
#include "domain/params/form_params.h"

class StoreApi {
public:
    explicit StoreApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<StoresResponse> getStores();
    QCoro::Task<StoreModel> getStore(qint64 id);
    QCoro::Task<StoreModel> insert(StoreModel store);
    QCoro::Task<StoreModel> update(StoreModel store);
    QCoro::Task<bool> remove(StoreModel store);
    QCoro::Task<StoreRolesResponse> getStoreRoles();
    QCoro::Task<bool> updateSetting(UpdateStoreSettingFormData form);

private:
    /* Borrowed, not owned: the client must outlive this object. */
    ApiClient& m_client;
};
