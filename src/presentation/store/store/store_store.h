#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/entities/customer.h"
#include "domain/entities/product.h"
#include "domain/entities/store.h"
#include "domain/entities/store_role.h"
#include "domain/usecases/customer_use_cases.h"
#include "domain/usecases/order_use_cases.h"
#include "domain/usecases/product_use_cases.h"
#include "domain/usecases/store_use_cases.h"

class CurrentContext;

// Records the back end refused in a push: they stay on this terminal, the others were sent.
struct RefusedRecords {
    qint64 count = 0;
};

// The outcome of pushing the records made offline: true when the back end took every record,
// false when some were still left after the push, the records it refused, or the failure's text,
// ready to show, when the push broke off (an unauthenticated one has been told to SessionExpiry).
using SendTempResult = std::variant<bool, QString, RefusedRecords>;

// "true", "false", "refused: <count>" or the failure text.
QString sendTempResultText(const SendTempResult& result);
// "2 orders, 0 products and 1 customer", translated.
QString unsentRecordsCountText(const UnsentRecords& records);
// What a setting-aside removed, why (`refused`: the back end refused them; otherwise they were
// not sent) and the file that keeps the copy, translated.
QString unsentRecordsSetAsideText(const UnsentRecords& records, bool refused);

// How a flow's message is shown: good news, a failure, or records set aside, a message that
// stays until the person dismisses it, since it names the file that keeps them.
enum class Telling {
    success,
    failure,
    setAside,
    inDoubt, // sales or payments of unknown outcome stay on the terminal for an account
};

inline bool isSendTempAccepted(const SendTempResult& result)
{
    const bool* accepted = std::get_if<bool>(&result);
    return accepted && *accepted;
}

// The collaborators of StoreStore, none owned by the store.
struct StoreUseCases {
    GetStoresUseCase& getStores;
    GetStoreUseCase& getStore;
    GetLocalStoreUseCase& getLocalStore;
    SaveLocalStoreUseCase& saveLocalStore;
    ForgetLocalStoreUseCase& forgetLocalStore;
    InsertStoreUseCase& insertStore;
    UpdateStoreUseCase& updateStore;
    UpdateStoreSettingUseCase& updateStoreSetting;
    DeleteStoreUseCase& deleteStore;
    GetStoreRolesUseCase& getStoreRoles;
    HasUnsyncDataUseCase& hasUnsyncData;
    SendTempProductsUseCase& sendTempProducts;
    SendTempCustomersUseCase& sendTempCustomers;
    SendTempOrdersUseCase& sendTempOrders;
    ClearLocalDataUseCase& clearLocalData;
    CountUnsentRecordsUseCase& countUnsentRecords;
    SetAsideUnsentRecordsUseCase& setAsideUnsentRecords;
    SyncProductsUseCase& syncProducts;
    SyncCustomersUseCase& syncCustomers;
};

// The stores of the signed-in account, listed and edited, and the selection of the store this
// terminal works in: the selection is written into the context, which holds it (and its
// currencies). It also owns the push of every record made while the back end was out of reach.
// One instance lives for the whole process; a restart of the screen tree keeps it.
//
// Every request runs through a StoreAction and tells its caller the outcome; a failure goes
// into the store's error state, which the store screens watch. Reading and selecting the
// terminal's own store stay quiet: their callers get the answer.
class StoreStore : public QObject {
    Q_OBJECT
public:
    // Starts init() without waiting for it.
    StoreStore(StoreUseCases useCases, CurrentContext& context,
        std::unique_ptr<ErrorStore> errorStore, QObject* parent = nullptr);
    ~StoreStore() override;

    ErrorStore& errorStore() { return *m_errorStore; }

    const std::optional<StoresResponse>& storesResponse() const { return m_storesResponse; }
    const std::optional<StoreRolesResponse>& storeRolesResponse() const
    {
        return m_storeRolesResponse;
    }
    const std::shared_ptr<StoreModel>& store() const { return m_store; }
    // The store list is being fetched.
    bool loading() const { return m_fetchingStores.loading(); }
    // The roles are being fetched.
    bool loadingRoles() const { return m_fetchingRoles.loading(); }

    void setStore(std::shared_ptr<StoreModel> store);

    // Reads the saved store, then refreshes it from the back end: nothing when no store is
    // saved, true after a refresh, false when the refresh failed (the saved copy stays).
    QCoro::Task<std::optional<bool>> init();
    // The stores of the account into storesResponse; the newest request wins. With save true
    // the local list is replaced by the answer. A screen that must not wait detaches it.
    QCoro::Task<ActionOutcome<StoresResponse>> getStores(std::optional<bool> save = std::nullopt);
    // The roles that may be given in the current store into storeRolesResponse.
    QCoro::Task<ActionOutcome<StoreRolesResponse>> getStoreRoles();
    // Selects the store on this terminal, in memory at once; false when it could not be
    // written.
    QCoro::Task<bool> saveLocalStore(std::shared_ptr<StoreModel> store);
    // Leaves no store current, in memory and in the preferences: a switch that did not complete
    // must not leave its store looking selected.
    QCoro::Task<bool> forgetCurrentStore();
    // The store form's three requests, each on `store` (an empty record when none is set). A
    // failure leaves `store` as it was; insert and update keep the back end's answer in
    // `store`; remove gives the back end's success flag.
    QCoro::Task<ActionOutcome<StoreModel>> insert();
    QCoro::Task<ActionOutcome<StoreModel>> update();
    QCoro::Task<ActionOutcome<bool>> remove();
    // One of the three runs.
    bool saving() const { return m_saving.loading(); }
    // Sends the current store's settings; when done they are in the context's store and stored.
    QCoro::Task<ActionOutcome<bool>> updateSetting(UpdateStoreSettingFormData formData);
    bool updatingSetting() const { return m_updatingSetting.loading(); }
    // Products, then customers, then orders. Never throws. True only when the back end took
    // everything and no unsent record remains. A push asked for while one runs waits for it,
    // then reads the records afresh and pushes what is left, so no record is sent twice.
    QCoro::Task<SendTempResult> sendTempData();
    bool isSendingTempData() const { return m_pushing.loading(); }
    // Uploads the unsent records of each kind, then downloads the current store's catalogue.
    QCoro::Task<ActionOutcome<ProductsResponse>> syncProducts();
    QCoro::Task<ActionOutcome<CustomersResponse>> syncCustomers();
    // Deletes the local products, customers, orders and categories.
    QCoro::Task<bool> clearLocalData();
    // Whether customers, products or orders made here still wait for the back end.
    QCoro::Task<bool> hasUnsyncData();
    // How many of each kind wait.
    QCoro::Task<UnsentRecords> countUnsentRecords();
    // Copies every record that waits into a set-aside file in the documents folder, before a
    // sign-out or a store switch deletes them; throws when the copy cannot be written.
    QCoro::Task<UnsentRecords> setAsideUnsentRecords();

    QString toString() const;

signals:
    void storesResponseChanged();
    void storeRolesResponseChanged();
    void storeChanged();
    void loadingChanged();
    void loadingRolesChanged();
    void savingChanged();
    void updatingSettingChanged();
    // The push that was running has ended.
    void tempDataSent();

private:
    // Sends the store being edited through an insert or update and keeps the answer.
    template <class UseCase> QCoro::Task<ActionOutcome<StoreModel>> save(UseCase& useCase);
    // The current store and its two currencies, in one step, in the context.
    void selectInMemory(std::shared_ptr<StoreModel> store);

    StoreUseCases m_useCases;
    CurrentContext& m_context;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_fetchingStores {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_fetchingRoles {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_saving {m_errorStore.get()};
    StoreAction m_updatingSetting {m_errorStore.get()};
    StoreAction m_syncing {m_errorStore.get()};
    StoreAction m_reading {nullptr};
    StoreAction m_selecting {nullptr};
    StoreAction m_pushing {nullptr};

    std::optional<StoresResponse> m_storesResponse;
    std::optional<StoreRolesResponse> m_storeRolesResponse;
    std::shared_ptr<StoreModel> m_store;
};
