#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/customer.h"
#include "domain/params/list_params.h"

class CustomerApi {
public:
    explicit CustomerApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<CustomersResponse> getCustomers(GetCustomersParams params);
    QCoro::Task<Customer> insert(Customer customer);
    QCoro::Task<Customer> update(Customer customer);
    QCoro::Task<bool> remove(Customer customer);
    QCoro::Task<SendTempCustomersResponse> sendTempCustomers(std::vector<Customer> customers);

private:
    ApiClient& m_client;
};
