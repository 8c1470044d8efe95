/*
 * Customer operations combine the customer API with a CatalogueSync over the local customer data
 * source. An online read first pushes this terminal's unsent customers, then fetches the requested
 * page and hands it to the sync object to merge. A local read filters the stored customers. Writes
 * and full syncs pass the API calls to the sync object as callbacks, so the sync object decides
 * when each one runs.
 */
#include "data/repositories/customer_repository_impl.h"

#include "data/repositories/local_search.h"

namespace {

// Page size requested for every page of a full sync.
constexpr qint64 customerSyncPageSize = 100;

} // namespace

QCoro::Task<CustomersResponse> CustomerRepositoryImpl::getCustomers(GetCustomersParams params)
{
    // If this push throws, the exception propagates and the page is never fetched.
    co_await sendTempCustomers();
    auto answer = co_await m_api.getCustomers(std::move(params));
    co_return co_await m_sync.mergePage(std::move(answer));
}

QCoro::Task<CustomersResponse> CustomerRepositoryImpl::getCustomersLocal(GetCustomersParams params)
{
    auto filters = local_search::customerFilters(params);
    // A missing page number reads page 1; the filters always drop records marked for deletion on
    // this terminal.
    co_return co_await m_dataSource.filterWithPaginate(std::move(filters), params.page.value_or(1));
}

QCoro::Task<Customer> CustomerRepositoryImpl::insert(Customer customer)
{
    // The lambda captures this, so the repository must outlive the returned task.
    co_return co_await m_sync.insert(
        std::move(customer), [this](Customer c) -> QCoro::Task<Customer> {
            co_return co_await m_api.insert(std::move(c));
        });
}

QCoro::Task<Customer> CustomerRepositoryImpl::update(Customer customer)
{
    co_return co_await m_sync.update(
        std::move(customer), [this](Customer c) -> QCoro::Task<Customer> {
            co_return co_await m_api.update(std::move(c));
        });
}

QCoro::Task<bool> CustomerRepositoryImpl::remove(Customer customer)
{
    co_return co_await m_sync.remove(std::move(customer),
        [this](Customer c) -> QCoro::Task<bool> { co_return co_await m_api.remove(std::move(c)); });
}

QCoro::Task<SendTempCustomersResponse> CustomerRepositoryImpl::sendTempCustomers()
{
    co_return co_await m_sync.push([this] { return readTemp(); },
        [this](std::vector<Customer> customers) { return send(std::move(customers)); });
}

QCoro::Task<CustomersResponse> CustomerRepositoryImpl::syncCustomers()
{
    // The four callbacks read unsent customers, send them, and fetch sync pages by number, either
    // as plain or as written pages.
    co_return co_await m_sync.fullSync([this] { return readTemp(); },
        [this](std::vector<Customer> customers) { return send(std::move(customers)); },
        [this](qint64 page) { return fetchSyncPage(page); },
        [this](qint64 page) { return fetchWrittenSyncPage(page); });
}

QCoro::Task<CustomerRepositoryImpl::Sync::RecordList> CustomerRepositoryImpl::readTemp()
{
    co_return co_await m_dataSource.getTempCustomersFromDb();
}

QCoro::Task<SendTempCustomersResponse> CustomerRepositoryImpl::send(std::vector<Customer> customers)
{
    co_return co_await m_api.sendTempCustomers(std::move(customers));
}

// Only page and perPage are set. For example, page 3 asks for page 3 at 100 per page, with no
// search text.
GetCustomersParams CustomerRepositoryImpl::syncPageParams(qint64 page)
{
    GetCustomersParams params;
    params.page = page;
    params.perPage = customerSyncPageSize;
    return params;
}

QCoro::Task<CustomersResponse> CustomerRepositoryImpl::fetchSyncPage(qint64 page)
{
    auto params = syncPageParams(page);
    co_return co_await m_api.getCustomers(std::move(params));
}

// Uses the same page parameters as fetchSyncPage, but calls the API's written-customers request,
// which answers with a WrittenPage.
QCoro::Task<apiAnswer::WrittenPage<CustomersResponse>> CustomerRepositoryImpl::fetchWrittenSyncPage(
    qint64 page)
{
    auto params = syncPageParams(page);
    co_return co_await m_api.getCustomersWritten(std::move(params));
}
