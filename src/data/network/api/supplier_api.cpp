#include "data/network/api/supplier_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<std::vector<Supplier>> SupplierApi::getSuppliers(GetSuppliersParams params)
{
    const ApiResponse r
        = co_await m_client.get(m_client.url(QStringLiteral("/suppliers")), params.toQuery());
    co_return apiAnswer::dataList<Supplier>(r);
}

QCoro::Task<Supplier> SupplierApi::insert(Supplier supplier)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/suppliers")), supplier.toJson());
    co_return apiAnswer::dataOrEmpty<Supplier>(r);
}

QCoro::Task<Supplier> SupplierApi::update(Supplier supplier)
{
    const ApiResponse r = co_await m_client.put(
        m_client.url(Endpoints::updateSupplier(supplier.id)), supplier.toJson());
    co_return apiAnswer::whole<Supplier>(r);
}

QCoro::Task<bool> SupplierApi::remove(Supplier supplier)
{
    const ApiResponse r
        = co_await m_client.deleteRequest(m_client.url(Endpoints::updateSupplier(supplier.id)));
    co_return apiAnswer::success(r);
}
