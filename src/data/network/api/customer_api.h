#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "data/network/api_answer.h"
#include "domain/entities/customer.h"
#include "domain/params/list_params.h"

class CustomerApi {
public:
    explicit CustomerApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<CustomersResponse> getCustomers(GetCustomersParams params);
    // The same page as the texts the local database stores of its customers.
    QCoro::Task<apiAnswer::WrittenPage<CustomersResponse>> getCustomersWritten(
        GetCustomersParams params);
    QCoro::Task<Customer> insert(Customer customer);
    QCoro::Task<Customer> update(Customer customer);
    QCoro::Task<bool> remove(Customer customer);
    QCoro::Task<SendTempCustomersResponse> sendTempCustomers(std::vector<Customer> customers);

private:
    // One page of the list, its "data" left to be read element by element.
    QCoro::Task<ApiResponse> getCustomersPage(GetCustomersParams params);

    ApiClient& m_client;
};
