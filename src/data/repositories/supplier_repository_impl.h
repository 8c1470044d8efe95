/*
 * Declares a supplier repository with a single collaborator, the supplier API: it has no data
 * source or preferences, so every result comes from the API.
 */
#pragma once

#include "data/network/api/supplier_api.h"
#include "domain/entities/supplier.h"
#include "domain/repositories/supplier_repository.h"

class SupplierRepositoryImpl final : public SupplierRepository {
public:
    explicit SupplierRepositoryImpl(SupplierApi& api) : m_api(api) { }

    QCoro::Task<SupplierList> getSuppliers(GetSuppliersParams params) override;
    QCoro::Task<Supplier> insert(Supplier supplier) override;
    QCoro::Task<Supplier> update(Supplier supplier) override;
    QCoro::Task<bool> remove(Supplier supplier) override;

private:
    /* Borrowed; the API object must outlive this repository. */
    SupplierApi& m_api;
};
