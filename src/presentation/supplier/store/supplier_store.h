#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/entities/supplier.h"
#include "domain/usecases/supplier_use_cases.h"

// What the supplier store runs, by name.
struct SupplierUseCases {
    GetSuppliersUseCase& getSuppliers;
    InsertSupplierUseCase& insert;
    UpdateSupplierUseCase& update;
    DeleteSupplierUseCase& remove;
};

// The shop's suppliers, on the back end only: the list the supplier list shows (one request,
// not paged) with its search text, and the supplier the supplier form creates or edits.
class SupplierStore : public QObject {
    Q_OBJECT
public:
    SupplierStore(SupplierUseCases useCases, std::unique_ptr<ErrorStore> errorStore,
        QObject* parent = nullptr);

    // Absent until the first list arrives.
    const std::optional<SupplierList>& suppliers() const { return m_suppliers; }
    const GetSuppliersParams& getSuppliersParams() const { return m_getSuppliersParams; }
    const std::shared_ptr<Supplier>& supplier() const { return m_supplier; }
    // "create" or "update".
    const std::optional<QString>& supplierActionType() const { return m_supplierActionType; }
    // True while a list request is pending.
    bool loading() const { return m_fetching.loading(); }
    ErrorStore& errorStore() { return *m_errorStore; }

    void setSuppliers(std::optional<SupplierList> suppliers);
    void setGetSuppliersParams(GetSuppliersParams params);
    void setSupplier(std::shared_ptr<Supplier> supplier);
    void setSupplierActionType(std::optional<QString> actionType);

    // Starts the request and returns; the list replaces the rows when it arrives. An absent
    // search keeps the query's, an empty one lists everything.
    void getSuppliers(std::optional<QString> search = std::nullopt);
    // The same request, ending when its answer has been placed (or has failed).
    QCoro::Task<void> loadSuppliers(std::optional<QString> search = std::nullopt);

    // Each acts on supplier() (an empty supplier when there is none) and, when done, reloads
    // the list keeping its search. A failure puts its text in the error store. remove() gives
    // the back end's success flag.
    QCoro::Task<ActionOutcome<Supplier>> insert();
    QCoro::Task<ActionOutcome<Supplier>> update();
    QCoro::Task<ActionOutcome<bool>> remove();
    // After a create whose answer never came: searches the back end's suppliers for the typed
    // name and answers, from that first page, the supplier with the uuid sent or else (the back
    // end keeps no uuid on suppliers) the newest with the same name and phone, as a person
    // looking for it would.
    QCoro::Task<std::shared_ptr<Supplier>> findCreated(Supplier sent);
    // The form's save: update() or insert() (a create gets a fresh uuid when it has none).
    // After a create whose answer was lost, a supplier
    // the back end has by the uuid sent becomes the one edited (its id, action type "update"),
    // so saving again changes it instead of making a second one. After any other failure the
    // list is asked for again; the form keeps what was typed.
    QCoro::Task<ActionOutcome<Supplier>> save(bool update);

signals:
    void suppliersChanged();
    void getSuppliersParamsChanged();
    void supplierChanged();
    void supplierActionTypeChanged();
    void loadingChanged();

private:
    QCoro::Task<ActionOutcome<SupplierList>> fetch(std::optional<QString> search);
    Supplier target() const;

    SupplierUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_fetching;
    StoreAction m_saving;
    std::optional<SupplierList> m_suppliers;
    GetSuppliersParams m_getSuppliersParams;
    std::shared_ptr<Supplier> m_supplier;
    std::optional<QString> m_supplierActionType;
};
