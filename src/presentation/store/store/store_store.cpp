/*
 * Holds the terminal's selected store, the store list and roles, the store being edited, and the
 * push of records made offline. Each request is a use-case task run through one StoreAction
 * member, which tracks loading and, when it was given the error store, reports failures there; its
 * success callback writes the answer into a member or into CurrentContext. The terminal's current
 * store lives only in the context, set through selectInMemory, while m_store is the record the
 * store form edits. Pushes go one at a time through m_pushing, each running pushTempData.
 */
#include "presentation/store/store/store_store.h"

#include <QStringList>

#include <QCoro/QCoroSignal>

#include "core/async/detach.h"
#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "core/store/failure.h"
#include "presentation/context/current_context.h"

namespace {

// A missing errors list counts as zero refused records.
template <class T> qint64 refusedIn(const SendTempResponse<T>& answer)
{
    return answer.errors ? qint64(answer.errors->size()) : 0;
}

// The push itself, on the use cases alone. Accepted means nothing is left unsent, so the
// caller may clear the local data. Records saved while a round ran go with the next round; a
// few rounds are enough for a till. A failure gives its text.
QCoro::Task<SendTempResult> pushTempData(StoreUseCases useCases)
{
    // If records are still left after the third round, the push gives false instead of looping on.
    constexpr int rounds = 3;
    try {
        for (int round = 0; round < rounds; ++round) {
            // Products go first, then customers, then orders, each awaited before the next starts.
            const SendTempProductsResponse products = co_await useCases.sendTempProducts.call();
            const SendTempCustomersResponse customers = co_await useCases.sendTempCustomers.call();
            const SendTempOrdersResponse orders = co_await useCases.sendTempOrders.call();
            // Each push sends all it can; what the back end refused stays here.
            const qint64 refused = refusedIn(products) + refusedIn(customers) + refusedIn(orders);
            // Any refusal ends the push at once with the total of all three answers: for example,
            // 1 product and 2 orders refused give RefusedRecords {3}, and what is left is not
            // checked.
            if (refused > 0)
                co_return RefusedRecords {refused};
            // Checked after every round, so a round with nothing left ends the push with true.
            const bool left = co_await useCases.hasUnsyncData.call();
            if (!left)
                co_return true;
        }
        co_return false;
    } catch (...) {
        // Every exception becomes its Failure's text, and SessionExpiry is told of it first.
        const Failure failure = Failure::of(std::current_exception());
        SessionExpiry::tell(failure);
        co_return failure.text;
    }
}

// Gives the JSON of a filled pointer or optional, else "null"; toString uses it for responses and
// records.
template <class T> QString storeStoreDescribe(const T& value)
{
    return value ? QString::fromStdString(value->toJson().dump()) : QStringLiteral("null");
}

// A bool matches this overload exactly, so loading flags print as "true" or "false" and never
// reach the template.
QString storeStoreDescribe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A store's catalogue as it is entered: an answer this terminal cannot read keeps the store
// from being entered, and the cashier is told so.
template <class T> QCoro::Task<T> entering(QCoro::Task<T> download)
{
    // The exception is kept and examined after the catch block, and a successful download returns
    // before reaching it.
    std::exception_ptr failure;
    try {
        T downloaded = co_await std::move(download);
        co_return downloaded;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the unreadable-data failure is replaced by a translated message; any other failure is
    // rethrown unchanged.
    if (failureKey(failure) == QLatin1String("server_data_unreadable"))
        throw UserMessageError(translate("store_data_unreadable").toStdString());
    std::rethrow_exception(failure);
}

} // namespace

QString unsentRecordsCountText(const UnsentRecords& records)
{
    // Each kind's count is translated with its own plural form before being placed into the
    // sentence.
    return translate("unsent_records_counts",
        {{QStringLiteral("orders"), translateCount("count_orders", records.orders)},
            {QStringLiteral("products"), translateCount("count_products", records.products)},
            {QStringLiteral("customers"), translateCount("count_customers", records.customers)}});
}

QString unsentRecordsSetAsideText(const UnsentRecords& records, bool refused)
{
    // The refused flag picks the message key; both messages name the records and the file that
    // keeps them.
    return translate(refused ? "unsent_records_refused_set_aside" : "unsent_records_set_aside",
        {{QStringLiteral("records"), unsentRecordsCountText(records)},
            {QStringLiteral("file"), records.file}});
}

QString sendTempResultText(const SendTempResult& result)
{
    // A bool result prints as "true" or "false", a refusal as its count, and the remaining
    // alternative is the failure text.
    if (const bool* accepted = std::get_if<bool>(&result))
        return *accepted ? QStringLiteral("true") : QStringLiteral("false");
    if (const RefusedRecords* refused = std::get_if<RefusedRecords>(&result))
        return QStringLiteral("refused: ") + QString::number(refused->count);
    return std::get<QString>(result);
}

StoreStore::StoreStore(StoreUseCases useCases, CurrentContext& context,
    std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_context(context), m_errorStore(std::move(errorStore))
{
    // Each action's loading signal is forwarded as the store's own, so screens never watch the
    // actions directly.
    connect(&m_fetchingStores, &StoreAction::loadingChanged, this, &StoreStore::loadingChanged);
    connect(&m_fetchingRoles, &StoreAction::loadingChanged, this, &StoreStore::loadingRolesChanged);
    connect(&m_saving, &StoreAction::loadingChanged, this, &StoreStore::savingChanged);
    connect(&m_updatingSetting, &StoreAction::loadingChanged, this,
        &StoreStore::updatingSettingChanged);
    // The constructor returns before the saved store is read, so the context may hold no store at
    // first.
    detach(init());
}

StoreStore::~StoreStore() = default;

void StoreStore::setStore(std::shared_ptr<StoreModel> store)
{
    m_store = std::move(store);
    emit storeChanged();
}

void StoreStore::selectInMemory(std::shared_ptr<StoreModel> store)
{
    m_context.selectStore(std::move(store));
}

QCoro::Task<std::optional<bool>> StoreStore::init()
{
    // The saved record, or null when none is saved, becomes current in memory; m_reading has no
    // error store, so a failed read shows nothing.
    QCoro::Task<std::optional<StoreModel>> local = m_useCases.getLocalStore.call();
    const ActionOutcome<std::optional<StoreModel>> saved
        = co_await m_reading.run(std::move(local), [this](const std::optional<StoreModel>& record) {
              selectInMemory(record ? std::make_shared<StoreModel>(*record) : nullptr);
          });
    const std::shared_ptr<StoreModel> current = m_context.store();
    // No refresh is tried when the read failed, no store is current, or the current store has no
    // id yet.
    if (!saved.ok() || !current || !current->id)
        co_return std::nullopt;
    // A failed refresh keeps the saved copy: a terminal without a connection works with it.
    QCoro::Task<StoreModel> remote = m_useCases.getStore.call(*current->id);
    // Only a successful refresh replaces the current store in the context.
    const ActionOutcome<StoreModel> fresh = co_await m_reading.run(std::move(remote),
        [this](const StoreModel& record) { selectInMemory(std::make_shared<StoreModel>(record)); });
    co_return fresh.ok();
}

QCoro::Task<ActionOutcome<StoresResponse>> StoreStore::getStores(std::optional<bool> save)
{
    QCoro::Task<StoresResponse> work = m_useCases.getStores.call(save);
    // Only the newest request's answer is kept in m_storesResponse.
    return m_fetchingStores.run(std::move(work), [this](const StoresResponse& answer) {
        m_storesResponse = answer;
        emit storesResponseChanged();
    });
}

QCoro::Task<ActionOutcome<StoreRolesResponse>> StoreStore::getStoreRoles()
{
    QCoro::Task<StoreRolesResponse> work = m_useCases.getStoreRoles.call();
    return m_fetchingRoles.run(std::move(work), [this](const StoreRolesResponse& answer) {
        m_storeRolesResponse = answer;
        emit storeRolesResponseChanged();
    });
}

QCoro::Task<bool> StoreStore::saveLocalStore(std::shared_ptr<StoreModel> store)
{
    // Observers see the new store before anything is written.
    selectInMemory(store);
    // Selecting before this check means a null store clears the selection, writes nothing and
    // reports true.
    if (!store)
        co_return true;
    std::optional<StoreModel> record = *store;
    QCoro::Task<bool> work = m_useCases.saveLocalStore.call(std::move(record));
    const ActionOutcome<bool> written = co_await m_selecting.run(std::move(work));
    // True only when the run succeeded and the use case itself answered true.
    co_return written.ok() && *written.value;
}

QCoro::Task<bool> StoreStore::forgetCurrentStore()
{
    // The selection is cleared in memory even if forgetting the saved store then fails.
    selectInMemory(nullptr);
    QCoro::Task<bool> work = m_useCases.forgetLocalStore.call();
    const ActionOutcome<bool> forgotten = co_await m_selecting.run(std::move(work));
    co_return forgotten.ok() && *forgotten.value;
}

template <class UseCase> QCoro::Task<ActionOutcome<StoreModel>> StoreStore::save(UseCase& useCase)
{
    // The use case gets a copy, so m_store changes only through the success callback.
    StoreModel sent = m_store ? *m_store : StoreModel {};
    QCoro::Task<StoreModel> work = useCase.call(std::move(sent));
    return m_saving.run(std::move(work),
        [this](const StoreModel& saved) { setStore(std::make_shared<StoreModel>(saved)); });
}

QCoro::Task<ActionOutcome<StoreModel>> StoreStore::insert()
{
    return save(m_useCases.insertStore);
}

QCoro::Task<ActionOutcome<StoreModel>> StoreStore::update()
{
    return save(m_useCases.updateStore);
}

QCoro::Task<ActionOutcome<bool>> StoreStore::remove()
{
    StoreModel sent = m_store ? *m_store : StoreModel {};
    QCoro::Task<bool> work = m_useCases.deleteStore.call(std::move(sent));
    // Removing leaves m_store as it is; only the success flag comes back.
    return m_saving.run(std::move(work));
}

QCoro::Task<ActionOutcome<bool>> StoreStore::updateSetting(UpdateStoreSettingFormData formData)
{
    UpdateStoreSettingFormData sent = formData;
    QCoro::Task<bool> work = m_useCases.updateStoreSetting.call(std::move(sent));
    // formData is captured by value, so the callback still has it after updateSetting has
    // returned.
    return m_updatingSetting.run(std::move(work), [this, formData](bool) {
        const std::shared_ptr<StoreModel> current = m_context.store();
        // With no current store, nothing is copied and nothing is written.
        if (!current)
            return;
        // The context's record is changed in place through the shared pointer, so every holder of
        // it sees the new settings.
        StoreModel& store = *current;
        store.primaryCurrency = formData.primaryCurrency;
        store.secondaryCurrency = formData.secondaryCurrency;
        store.sendDailyReportAt = formData.sendDailyReportAt;
        store.autoPrintReceipt = formData.autoPrintReceipt;
        store.showPrintOption = formData.showPrintOption;
        store.taxType = formData.taxType;
        store.taxName = formData.taxName;
        store.taxRate = formData.taxRate;
        store.taxDescription = formData.taxDescription;
        store.bankName = formData.bankName;
        store.bankAccountName = formData.bankAccountName;
        store.bankAccountNumber = formData.bankAccountNumber;
        // Sets the currencies from the changed record and stores it for the next start.
        detach(saveLocalStore(current));
    });
}

QCoro::Task<SendTempResult> StoreStore::sendTempData()
{
    // A push asked for while one runs waits for it and then pushes on its own, reading the
    // local records afresh: a record saved during the first push is sent, not cleared unsent.
    while (m_pushing.loading())
        co_await qCoro(&m_pushing, &StoreAction::loadingChanged);
    QCoro::Task<SendTempResult> work = pushTempData(m_useCases);
    // tempDataSent comes from the success callback, whatever alternative the result holds.
    const ActionOutcome<SendTempResult> outcome = co_await m_pushing.run(
        std::move(work), [this](const SendTempResult&) { emit tempDataSent(); });
    // A run that did not succeed is reported as false, records left unsent.
    if (!outcome.ok())
        co_return SendTempResult {false};
    SendTempResult result = *outcome.value;
    co_return result;
}

QCoro::Task<ActionOutcome<ProductsResponse>> StoreStore::syncProducts()
{
    // The download runs inside entering, so unreadable catalogue data reaches m_syncing as a
    // message for the cashier.
    QCoro::Task<ProductsResponse> work = entering(m_useCases.syncProducts.call());
    return m_syncing.run(std::move(work));
}

QCoro::Task<ActionOutcome<CustomersResponse>> StoreStore::syncCustomers()
{
    QCoro::Task<CustomersResponse> work = entering(m_useCases.syncCustomers.call());
    return m_syncing.run(std::move(work));
}

QCoro::Task<bool> StoreStore::clearLocalData()
{
    // These four forward straight to their use cases with no StoreAction, so they track no loading
    // and report no failure to the error store.
    return m_useCases.clearLocalData.call();
}

QCoro::Task<UnsentRecords> StoreStore::countUnsentRecords()
{
    return m_useCases.countUnsentRecords.call();
}

QCoro::Task<UnsentRecords> StoreStore::setAsideUnsentRecords()
{
    return m_useCases.setAsideUnsentRecords.call();
}

QCoro::Task<bool> StoreStore::hasUnsyncData()
{
    return m_useCases.hasUnsyncData.call();
}

QString StoreStore::toString() const
{
    // One "name: value" line per field, the last four read from the context and the loading flags.
    const QStringList lines {
        QStringLiteral("storesResponse: ") + storeStoreDescribe(m_storesResponse),
        QStringLiteral("storeRolesResponse: ") + storeStoreDescribe(m_storeRolesResponse),
        QStringLiteral("store: ") + storeStoreDescribe(m_store),
        QStringLiteral("currentStore: ") + storeStoreDescribe(m_context.store()),
        QStringLiteral("primaryCurrency: ") + storeStoreDescribe(m_context.primaryCurrency()),
        QStringLiteral("secondaryCurrency: ") + storeStoreDescribe(m_context.secondaryCurrency()),
        QStringLiteral("loading: ") + storeStoreDescribe(loading()),
        QStringLiteral("loadingRoles: ") + storeStoreDescribe(loadingRoles()),
    };
    return lines.join(u'\n');
}
