#include "data/network/api/customer_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<CustomersResponse> CustomerApi::getCustomers(GetCustomersParams params)
{
    const ApiResponse r
        = co_await m_client.get(m_client.url(QStringLiteral("/customers")), params.toQuery());
    co_return CustomersResponse::fromJson(apiAnswer::withServerCount(r));
}

QCoro::Task<Customer> CustomerApi::insert(Customer customer)
{
    const ApiResponse r = co_await m_client.post(m_client.url(QStringLiteral("/customers")),
        apiForm::recordForm(customer.toJson(), "avatar", customer.avatarUpload, false));
    co_return apiAnswer::dataOrEmpty<Customer>(r);
}

QCoro::Task<Customer> CustomerApi::update(Customer customer)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(Endpoints::updateCustomer(customer.id)),
            apiForm::recordForm(customer.toJson(), "avatar", customer.avatarUpload, true));
    co_return apiAnswer::whole<Customer>(r);
}

QCoro::Task<bool> CustomerApi::remove(Customer customer)
{
    co_await m_client.deleteRequest(m_client.url(Endpoints::updateCustomer(customer.id)));
    co_return true;
}

QCoro::Task<SendTempCustomersResponse> CustomerApi::sendTempCustomers(
    std::vector<Customer> customers)
{
    std::vector<apiForm::ListEntry> entries;
    for (const Customer& customer : customers)
        entries.push_back({customer.toJson(), customer.avatarUpload});
    const ApiResponse r = co_await m_client.post(
        m_client.url(QStringLiteral("/customers/send-temp")), apiForm::listForm(entries, "avatar"));
    co_return apiAnswer::whole<SendTempCustomersResponse>(r);
}
