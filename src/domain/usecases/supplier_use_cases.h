/*
 * Each class instantiates UseCase with SupplierRepository, its result, its parameter and the
 * operation's member pointer, and inherits the constructors unchanged.
 */
#pragma once

// Suppliers. Each use case hands its argument to one SupplierRepository operation.

#include "core/usecase/use_case.h"
#include "domain/entities/supplier.h"
#include "domain/repositories/supplier_repository.h"

template <class Result, class Params, auto Op>
using SupplierUseCase = UseCase<SupplierRepository, Result, Params, Op>;

// The only supplier use case with a parameter type of its own; the others take or give a Supplier.
class GetSuppliersUseCase final
    : public SupplierUseCase<SupplierList, GetSuppliersParams, &SupplierRepository::getSuppliers> {
public:
    using UseCase::UseCase;
};

class InsertSupplierUseCase final
    : public SupplierUseCase<Supplier, Supplier, &SupplierRepository::insert> {
public:
    using UseCase::UseCase;
};

class UpdateSupplierUseCase final
    : public SupplierUseCase<Supplier, Supplier, &SupplierRepository::update> {
public:
    using UseCase::UseCase;
};

class DeleteSupplierUseCase final
    : public SupplierUseCase<bool, Supplier, &SupplierRepository::remove> {
public:
    using UseCase::UseCase;
};
