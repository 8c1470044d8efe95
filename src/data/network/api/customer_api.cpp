/*
 * Customer calls over ApiClient. A new or changed customer goes out as a form that carries the
 * record and its optional picture under "avatar". Every customer record that comes back has
 * avatarUpload cleared, whether it arrives singly, in a page or in a send-temp answer. Both list
 * methods share getCustomersPage and differ only in how the page is read.
 */
#include "data/network/api/customer_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

namespace {

// "avatar_upload" names a picture file on this terminal; a back-end record never carries one,
// so a path arriving from outside is dropped before it can reach the local copy or an upload.
Customer withoutLocalPicture(Customer customer)
{
    customer.avatarUpload.reset();
    return customer;
}

// List is tested and dereferenced, and so are its elements. An absent list is left alone, and an
// empty element is skipped, not dereferenced.
template <class List> void dropLocalPictures(List& list)
{
    if (!list)
        return;
    for (auto& customer : *list)
        if (customer)
            customer->avatarUpload.reset();
}

} // namespace

QCoro::Task<ApiResponse> CustomerApi::getCustomersPage(GetCustomersParams params)
{
    const QString address = m_client.url(QStringLiteral("/customers"));
    const auto query = params.toQuery();
    // The answer is returned unread, so each caller chooses its own page reader.
    co_return co_await m_client.getPage(address, query);
}

QCoro::Task<CustomersResponse> CustomerApi::getCustomers(GetCustomersParams params)
{
    ApiResponse r = co_await getCustomersPage(std::move(params));
    // The answer is moved in because it is not used again after this line.
    CustomersResponse page = apiAnswer::countedPage<CustomersResponse>(std::move(r));
    dropLocalPictures(page.data);
    co_return page;
}

QCoro::Task<apiAnswer::WrittenPage<CustomersResponse>> CustomerApi::getCustomersWritten(
    GetCustomersParams params)
{
    ApiResponse r = co_await getCustomersPage(std::move(params));
    // The texts hold no "avatar_upload" either: getPage reads the answer with it left out at
    // any depth.
    co_return apiAnswer::countedWrittenPage<CustomersResponse>(std::move(r));
}

QCoro::Task<Customer> CustomerApi::insert(Customer customer)
{
    const QString address = m_client.url(QStringLiteral("/customers"));
    // The final false marks an insert; update passes true to the same builder.
    ApiBody body = apiForm::recordForm(customer.toJson(), "avatar", customer.avatarUpload, false);
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    // The picture just uploaded is stripped from the returned record as well, so no upload path
    // reaches the caller.
    co_return withoutLocalPicture(apiAnswer::created(apiAnswer::dataOrEmpty<Customer>(r)));
}

QCoro::Task<Customer> CustomerApi::update(Customer customer)
{
    const QString address = m_client.url(Endpoints::updateCustomer(customer.id));
    ApiBody body = apiForm::recordForm(customer.toJson(), "avatar", customer.avatarUpload, true);
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return withoutLocalPicture(apiAnswer::whole<Customer>(r));
}

QCoro::Task<bool> CustomerApi::remove(Customer customer)
{
    const QString address = m_client.url(Endpoints::updateCustomer(customer.id));
    // The answer is not read: true is returned as soon as the awaited request completes.
    co_await m_client.deleteRequest(address);
    co_return true;
}

QCoro::Task<SendTempCustomersResponse> CustomerApi::sendTempCustomers(
    std::vector<Customer> customers)
{
    std::vector<apiForm::ListEntry> entries;
    // Entries keep the input order, and each entry pairs one record with its own picture, which
    // may be empty.
    for (const Customer& customer : customers)
        entries.push_back({customer.toJson(), customer.avatarUpload});
    const QString address = m_client.url(QStringLiteral("/customers/send-temp"));
    ApiBody body = apiForm::listForm(entries, "avatar");
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    auto answer = apiAnswer::whole<SendTempCustomersResponse>(r);
    // The raw answer is handed over together with the parsed result before the pictures are
    // cleared.
    apiAnswer::keepRefusalReasons(r, answer);
    // Both lists are cleaned, since either one can hold records that came back.
    dropLocalPictures(answer.successes);
    dropLocalPictures(answer.errors);
    co_return answer;
}
