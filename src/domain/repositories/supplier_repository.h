/*
 * Declares the awaited operations on suppliers. Listing answers a bare SupplierList of shared
 * pointers rather than a response object, and remove answers only a bool.
 */
#pragma once

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "domain/entities/supplier.h"
#include "domain/params/list_params.h"

using SupplierList = std::vector<std::shared_ptr<Supplier>>;

// The store's suppliers; kept only on the back end.
class SupplierRepository {
public:
    virtual ~SupplierRepository() = default;

    virtual QCoro::Task<SupplierList> getSuppliers(GetSuppliersParams params) = 0;
    virtual QCoro::Task<Supplier> insert(Supplier supplier) = 0;
    virtual QCoro::Task<Supplier> update(Supplier supplier) = 0;
    virtual QCoro::Task<bool> remove(Supplier supplier) = 0;
};
