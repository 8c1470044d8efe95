/*
 * Supplier calls over ApiClient. Listing sends the params as a query string and returns a plain
 * vector. Insert and update send the record's toJson body, and remove reports only what
 * apiAnswer::success reads.
 */
#include "data/network/api/supplier_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"
#include "domain/entities/supplier.h"

QCoro::Task<std::vector<Supplier>> SupplierApi::getSuppliers(GetSuppliersParams params)
{
    const QString address = m_client.url(QStringLiteral("/suppliers"));
    const auto query = params.toQuery();
    const ApiResponse r = co_await m_client.get(address, query);
    // dataList yields a vector, so no page counts or links reach the caller.
    co_return apiAnswer::dataList<Supplier>(r);
}

QCoro::Task<Supplier> SupplierApi::insert(Supplier supplier)
{
    const QString address = m_client.url(QStringLiteral("/suppliers"));
    ApiBody body = supplier.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::created(apiAnswer::dataOrEmpty<Supplier>(r));
}

QCoro::Task<Supplier> SupplierApi::update(Supplier supplier)
{
    const QString address = m_client.url(Endpoints::updateSupplier(supplier.id));
    ApiBody body = supplier.toJson();
    const ApiResponse r = co_await m_client.put(address, std::move(body));
    co_return apiAnswer::whole<Supplier>(r);
}

QCoro::Task<bool> SupplierApi::remove(Supplier supplier)
{
    // The delete goes to the same per-id address as update.
    const QString address = m_client.url(Endpoints::updateSupplier(supplier.id));
    const ApiResponse r = co_await m_client.deleteRequest(address);
    co_return apiAnswer::success(r);
}
