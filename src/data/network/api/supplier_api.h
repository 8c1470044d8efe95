#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/supplier.h"
#include "domain/params/list_params.h"

class SupplierApi {
public:
    explicit SupplierApi(ApiClient& client) : m_client(client) { }

    // The suppliers of "data" in answer order; no paging is read.
    QCoro::Task<std::vector<Supplier>> getSuppliers(GetSuppliersParams params);
    QCoro::Task<Supplier> insert(Supplier supplier);
    QCoro::Task<Supplier> update(Supplier supplier);
    QCoro::Task<bool> remove(Supplier supplier);

private:
    ApiClient& m_client;
};
