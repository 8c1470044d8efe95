#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/usecases/customer_use_cases.h"

// What the customer store runs, by name.
struct CustomerUseCases {
    GetCustomersUseCase& getCustomers;
    GetCustomersLocalUseCase& getCustomersLocal;
    SyncCustomersUseCase& sync;
    InsertCustomerUseCase& insert;
    UpdateCustomerUseCase& update;
    DeleteCustomerUseCase& remove;
};

// The shop's customers: the page the customer list shows and the query behind it, the sale's
// customer picker (a list of its own), and the customer the customer form creates or edits. Local
// first: the local page shows at once and the back end's page takes its place when it arrives;
// writes without a connection are kept locally by the repository and sent later.
class CustomerStore : public QObject {
    Q_OBJECT
public:
    CustomerStore(CustomerUseCases useCases, std::unique_ptr<ErrorStore> errorStore,
        QObject* parent = nullptr);

    // What the list shows; absent until the first page is placed.
    const std::optional<CustomersResponse>& customersResponse() const
    {
        return m_customersResponse;
    }
    // The list's query; the load action writes its fields in place.
    const GetCustomersParams& getCustomersParams() const { return m_getCustomersParams; }
    const std::shared_ptr<Customer>& customer() const { return m_customer; }
    // "create" or "update": how the form saves and whether it offers deletion.
    const std::optional<QString>& customerActionType() const { return m_customerActionType; }
    // True while a back-end page asked for by getCustomers is pending.
    bool loading() const { return m_fetching.loading(); }
    ErrorStore& errorStore() { return *m_errorStore; }

    void setCustomersResponse(std::optional<CustomersResponse> response);
    void setGetCustomersParams(GetCustomersParams params);
    void setCustomer(std::shared_ptr<Customer> customer);
    void setCustomerActionType(std::optional<QString> actionType);

    // Places the local page (page 1 only) and starts the back end's request; ends without
    // waiting for the back end. An absent argument keeps the query's value. A failure of the
    // local read reaches the caller.
    QCoro::Task<void> getCustomers(
        std::optional<qint64> page = std::nullopt, std::optional<QString> search = std::nullopt);
    // Sends the unsent customers, downloads them all again, then reloads page 1.
    QCoro::Task<void> syncCustomers();

    // Each acts on customer() (an empty customer when there is none) and, when done, reloads
    // page 1 of the list keeping its search, so no row shows twice. A failure puts its text in
    // the error store and the outcome says failed.
    QCoro::Task<ActionOutcome<Customer>> insert();
    QCoro::Task<ActionOutcome<Customer>> update();
    QCoro::Task<ActionOutcome<bool>> remove();
    // After a create whose answer never came: reads the back end's page 1 again (placed in the
    // list when it shows page 1 without a search) and answers the customer with this uuid when
    // the back end has it.
    QCoro::Task<std::shared_ptr<Customer>> findCreated(QString uuid);
    // The form's save: update() or insert(). After a create whose answer was lost, a customer
    // the back end has by the uuid sent becomes the one edited (its id, action type "update"),
    // so saving again changes it instead of making a second one. After any other failure the
    // list is read again; the form keeps what was typed.
    QCoro::Task<ActionOutcome<Customer>> save(bool update);

    // ---- the sale's customer picker: the customers matching its search

    // Absent until the first load, and while a load has shown nothing yet.
    const std::optional<CustomersResponse>& saleCustomers() const { return m_saleCustomers; }
    // True while the back end's customers for the picker are being fetched.
    bool loadingSaleCustomers() const { return m_fetchingSale.loading(); }
    // Empties the picker's list, shows the local copy and completes; the back end's answer
    // replaces it later (the newest search's answer only). A connection failure is no news.
    QCoro::Task<void> getSaleCustomers(std::optional<QString> search = std::nullopt);
    // Empties the picker's list (the sale's session ended).
    void forgetSaleCustomers();

    QString toString() const;

signals:
    void customersResponseChanged();
    void saleCustomersChanged();
    void getCustomersParamsChanged();
    void customerChanged();
    void customerActionTypeChanged();
    void loadingChanged();

private:
    // The back end's page for the query; on a later page without a connection, the local
    // page's rows below those shown.
    QCoro::Task<void> fetchServerPage(GetCustomersParams params, CustomersResponse localPage);
    void placeServerPage(CustomersResponse page);
    void reloadFirstPage();
    Customer target() const;
    void setSaleCustomers(std::optional<CustomersResponse> response);

    CustomerUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_fetching;
    // The local page of a load; its failure reaches the caller only.
    StoreAction m_reading;
    StoreAction m_syncing;
    StoreAction m_saving;
    std::optional<CustomersResponse> m_customersResponse;
    GetCustomersParams m_getCustomersParams;
    std::shared_ptr<Customer> m_customer;
    std::optional<QString> m_customerActionType;

    // The picker's searches run in parallel: the newest one's answer is shown.
    StoreAction m_fetchingSale {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_readingSale {m_errorStore.get()};
    std::optional<CustomersResponse> m_saleCustomers;
};
