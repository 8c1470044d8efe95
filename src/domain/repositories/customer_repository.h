#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/customer.h"
#include "domain/params/list_params.h"

// Customers on the back end and their local copy, which the sale screen searches offline.
class CustomerRepository {
public:
    virtual ~CustomerRepository() = default;

    // Sends the customers changed on this terminal, then merges one page of the back end's.
    virtual QCoro::Task<CustomersResponse> getCustomers(GetCustomersParams params) = 0;
    // A page of 50 of the local customers; the search text is matched with case.
    virtual QCoro::Task<CustomersResponse> getCustomersLocal(GetCustomersParams params) = 0;
    // Without a connection, insert, update and remove act on the local copy and mark it for
    // the next push.
    virtual QCoro::Task<Customer> insert(Customer customer) = 0;
    virtual QCoro::Task<Customer> update(Customer customer) = 0;
    virtual QCoro::Task<bool> remove(Customer customer) = 0;
    virtual QCoro::Task<SendTempCustomersResponse> sendTempCustomers() = 0;
    // Sends the changed customers, then downloads every customer again into a fresh local
    // copy; answers the first page.
    virtual QCoro::Task<CustomersResponse> syncCustomers() = 0;
};
