/*
 * Supplier repository that hands every call to the supplier API and keeps no local copy; the list
 * read is the only call whose answer is reshaped before it reaches the caller.
 */
#include "data/repositories/supplier_repository_impl.h"

#include "data/repositories/repository_support.h"
#include "domain/entities/supplier.h"

QCoro::Task<SupplierList> SupplierRepositoryImpl::getSuppliers(GetSuppliersParams params)
{
    // The API's page goes through repository::shareAll, and that result is what the caller
    // receives as a SupplierList.
    co_return repository::shareAll(co_await m_api.getSuppliers(std::move(params)));
}

QCoro::Task<Supplier> SupplierRepositoryImpl::insert(Supplier supplier)
{
    co_return co_await m_api.insert(std::move(supplier));
}

QCoro::Task<Supplier> SupplierRepositoryImpl::update(Supplier supplier)
{
    co_return co_await m_api.update(std::move(supplier));
}

QCoro::Task<bool> SupplierRepositoryImpl::remove(Supplier supplier)
{
    co_return co_await m_api.remove(std::move(supplier));
}
