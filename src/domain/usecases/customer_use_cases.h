/*
 * Defines one final class per customer operation. Each binds CustomerRepository's member pointer,
 * result and parameter types into UseCase at compile time. The remote and local lists, the push of
 * changed customers and the full resync are each a separate class, so callers choose which path
 * runs by the class they hold.
 */
#pragma once

// Customers. Each use case hands its argument to one CustomerRepository operation.

#include "core/usecase/use_case.h"
#include "domain/repositories/customer_repository.h"

// Fixes the repository type for every class below.
template <class Result, class Params, auto Op>
using CustomerUseCase = UseCase<CustomerRepository, Result, Params, Op>;

// This class and the next share result and parameter types; only the bound member differs, remote
// against local.
class GetCustomersUseCase final : public CustomerUseCase<CustomersResponse, GetCustomersParams,
                                      &CustomerRepository::getCustomers> {
public:
    using UseCase::UseCase;
};

class GetCustomersLocalUseCase final : public CustomerUseCase<CustomersResponse, GetCustomersParams,
                                           &CustomerRepository::getCustomersLocal> {
public:
    using UseCase::UseCase;
};

class InsertCustomerUseCase final
    : public CustomerUseCase<Customer, Customer, &CustomerRepository::insert> {
public:
    using UseCase::UseCase;
};

class UpdateCustomerUseCase final
    : public CustomerUseCase<Customer, Customer, &CustomerRepository::update> {
public:
    using UseCase::UseCase;
};

class DeleteCustomerUseCase final
    : public CustomerUseCase<bool, Customer, &CustomerRepository::remove> {
public:
    using UseCase::UseCase;
};

// Params is void: the push of changed customers takes no argument.
class SendTempCustomersUseCase final : public CustomerUseCase<SendTempCustomersResponse, void,
                                           &CustomerRepository::sendTempCustomers> {
public:
    using UseCase::UseCase;
};

// Also void-parameter; answers a CustomersResponse, unlike sendTempCustomers.
class SyncCustomersUseCase final
    : public CustomerUseCase<CustomersResponse, void, &CustomerRepository::syncCustomers> {
public:
    using UseCase::UseCase;
};
