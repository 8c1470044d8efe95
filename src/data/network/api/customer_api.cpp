#include "data/network/api/customer_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<CustomersResponse> CustomerApi::getCustomers(GetCustomersParams params)
{
    const QString address = m_client.url(QStringLiteral("/customers"));
    const auto query = params.toQuery();
    const ApiResponse r = co_await m_client.get(address, query);
    co_return CustomersResponse::fromJson(apiAnswer::withServerCount(r));
}

QCoro::Task<Customer> CustomerApi::insert(Customer customer)
{
    const QString address = m_client.url(QStringLiteral("/customers"));
    ApiBody body = apiForm::recordForm(customer.toJson(), "avatar", customer.avatarUpload, false);
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::created(apiAnswer::dataOrEmpty<Customer>(r));
}

QCoro::Task<Customer> CustomerApi::update(Customer customer)
{
    const QString address = m_client.url(Endpoints::updateCustomer(customer.id));
    ApiBody body = apiForm::recordForm(customer.toJson(), "avatar", customer.avatarUpload, true);
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::whole<Customer>(r);
}

QCoro::Task<bool> CustomerApi::remove(Customer customer)
{
    const QString address = m_client.url(Endpoints::updateCustomer(customer.id));
    co_await m_client.deleteRequest(address);
    co_return true;
}

QCoro::Task<SendTempCustomersResponse> CustomerApi::sendTempCustomers(
    std::vector<Customer> customers)
{
    std::vector<apiForm::ListEntry> entries;
    for (const Customer& customer : customers)
        entries.push_back({customer.toJson(), customer.avatarUpload});
    const QString address = m_client.url(QStringLiteral("/customers/send-temp"));
    ApiBody body = apiForm::listForm(entries, "avatar");
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::whole<SendTempCustomersResponse>(r);
}
