/*
 * Customer repository that keeps a CustomerDataSource and a CustomerApi by reference and builds a
 * CatalogueSync on that same data source. The public operations implement the domain interface.
 * The private helpers are the callbacks handed to the sync object for pushes and full syncs.
 */
#pragma once

#include "data/local/customer_data_source.h"
#include "data/network/api/customer_api.h"
#include "data/repositories/catalogue_sync.h"
#include "domain/repositories/customer_repository.h"

class CustomerRepositoryImpl final : public CustomerRepository {
public:
    CustomerRepositoryImpl(CustomerDataSource& dataSource, CustomerApi& api)
        : m_dataSource(dataSource), m_api(api), m_sync(dataSource)
    { }

    QCoro::Task<CustomersResponse> getCustomers(GetCustomersParams params) override;
    QCoro::Task<CustomersResponse> getCustomersLocal(GetCustomersParams params) override;
    QCoro::Task<Customer> insert(Customer customer) override;
    QCoro::Task<Customer> update(Customer customer) override;
    QCoro::Task<bool> remove(Customer customer) override;
    QCoro::Task<SendTempCustomersResponse> sendTempCustomers() override;
    QCoro::Task<CustomersResponse> syncCustomers() override;

private:
    using Sync
        = CatalogueSync<Customer, CustomersResponse, SendTempCustomersResponse, CustomerDataSource>;

    /* Reads the customers stored on this terminal that are still to be sent. */
    QCoro::Task<Sync::RecordList> readTemp();
    QCoro::Task<SendTempCustomersResponse> send(std::vector<Customer> customers);
    /* Static because it depends only on the page number. */
    static GetCustomersParams syncPageParams(qint64 page);
    QCoro::Task<CustomersResponse> fetchSyncPage(qint64 page);
    QCoro::Task<apiAnswer::WrittenPage<CustomersResponse>> fetchWrittenSyncPage(qint64 page);

    /* Both references must outlive the repository. */
    CustomerDataSource& m_dataSource;
    CustomerApi& m_api;
    Sync m_sync;
};
