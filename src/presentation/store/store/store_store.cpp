#include "presentation/store/store/store_store.h"

#include <QPointer>
#include <QStringList>

#include <QCoro/QCoroSignal>

#include "core/async/detach.h"
#include "utils/api_error_util.h"
#include "utils/widgets/common_widget.h"

namespace {

void toastFailure(std::exception_ptr error)
{
    CommonWidget::toast(shouldTranslateValue(ApiErrorUtil::handleError(error)));
}

template <class T> bool noErrors(const SendTempResponse<T>& answer)
{
    return !answer.errors || answer.errors->empty();
}

template <class T> QString describe(const T& value)
{
    return value ? QString::fromStdString(value->toJson().dump()) : QStringLiteral("null");
}

QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString sendTempResultText(const SendTempResult& result)
{
    if (const bool* accepted = std::get_if<bool>(&result))
        return *accepted ? QStringLiteral("true") : QStringLiteral("false");
    return std::get<QString>(result);
}

StoreStore::StoreStore(UseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_saving(m_errorStore.get())
{
    connect(&m_saving, &StoreAction::loadingChanged, this, &StoreStore::savingChanged);
    QPointer<StoreStore> self(this);
    detach([](QPointer<StoreStore> store) -> QCoro::Task<void> {
        if (store)
            co_await store->init();
    }(self));
}

StoreStore::~StoreStore() = default;

bool StoreStore::isRestaurant() const
{
    return m_currentStore && m_currentStore->isRestaurant();
}

bool StoreStore::shouldHaveIngredient() const
{
    return m_currentStore && m_currentStore->shouldHaveIngredient();
}

void StoreStore::setStore(std::shared_ptr<StoreModel> store)
{
    m_store = std::move(store);
    emit storeChanged();
}

void StoreStore::setCurrentStore(std::shared_ptr<StoreModel> store)
{
    m_currentStore = std::move(store);
    emit currentStoreChanged();
}

void StoreStore::setSuccess(bool success)
{
    m_success = success;
    emit successChanged();
}

void StoreStore::selectInMemory(std::shared_ptr<StoreModel> store)
{
    m_primaryCurrency = store ? store->primaryCurrency : nullptr;
    m_secondaryCurrency = store ? store->secondaryCurrency : nullptr;
    setCurrentStore(std::move(store));
    emit primaryCurrencyChanged();
    emit secondaryCurrencyChanged();
}

QCoro::Task<std::optional<bool>> StoreStore::init()
{
    QPointer<StoreStore> self(this);
    std::optional<StoreModel> saved = co_await m_useCases.getLocalStore.call();
    if (!self)
        co_return std::nullopt;
    selectInMemory(saved ? std::make_shared<StoreModel>(std::move(*saved)) : nullptr);
    if (!m_currentStore || !m_currentStore->id)
        co_return std::nullopt;
    std::optional<StoreModel> fresh;
    try {
        fresh = co_await m_useCases.getStore.call(*m_currentStore->id);
    } catch (...) {
        // The saved copy stays; a terminal without a connection works with it.
    }
    if (!fresh || !self)
        co_return false;
    selectInMemory(std::make_shared<StoreModel>(std::move(*fresh)));
    co_return true;
}

QCoro::Task<void> StoreStore::getStores(std::optional<bool> save)
{
    setSuccess(false);
    const std::uint64_t stamp = m_fetchStoresFuture.start();
    emit fetchStoresFutureChanged();
    emit loadingChanged();
    detach(fetchStores(save, stamp));
    co_return;
}

QCoro::Task<void> StoreStore::fetchStores(std::optional<bool> save, std::uint64_t stamp)
{
    QPointer<StoreStore> self(this);
    std::optional<StoresResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_useCases.getStores.call(save);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool settled
        = failure ? m_fetchStoresFuture.reject(stamp) : m_fetchStoresFuture.fulfil(stamp, answer);
    if (settled) {
        emit fetchStoresFutureChanged();
        emit loadingChanged();
    }
    if (failure) {
        toastFailure(failure);
    } else {
        m_storesResponse = std::move(answer);
        emit storesResponseChanged();
    }
    setSuccess(true);
}

QCoro::Task<void> StoreStore::getStoreRoles()
{
    const std::uint64_t stamp = m_fetchStoreRolesFuture.start();
    emit fetchStoreRolesFutureChanged();
    detach(fetchStoreRoles(stamp));
    co_return;
}

QCoro::Task<void> StoreStore::fetchStoreRoles(std::uint64_t stamp)
{
    QPointer<StoreStore> self(this);
    std::optional<StoreRolesResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_useCases.getStoreRoles.call();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool settled = failure ? m_fetchStoreRolesFuture.reject(stamp)
                                 : m_fetchStoreRolesFuture.fulfil(stamp, answer);
    if (settled)
        emit fetchStoreRolesFutureChanged();
    if (failure) {
        toastFailure(failure);
        co_return;
    }
    m_storeRolesResponse = std::move(answer);
    emit storeRolesResponseChanged();
}

QCoro::Task<bool> StoreStore::saveLocalStore(std::shared_ptr<StoreModel> store)
{
    setSuccess(false);
    selectInMemory(store);
    bool written = true;
    try {
        if (store) {
            std::optional<StoreModel> record = *store;
            written = co_await m_useCases.saveLocalStore.call(std::move(record));
        }
    } catch (...) {
        written = false;
    }
    setSuccess(true);
    co_return written;
}

template <class UseCase> QCoro::Task<ActionOutcome<StoreModel>> StoreStore::save(UseCase& useCase)
{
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
    return m_saving.run(std::move(work));
}

QCoro::Task<bool> StoreStore::updateSetting(UpdateStoreSettingFormData formData)
{
    bool result = false;
    try {
        UpdateStoreSettingFormData sent = formData;
        result = co_await m_useCases.updateStoreSetting.call(std::move(sent));
    } catch (...) {
        toastFailure(std::current_exception());
        throw;
    }
    if (m_currentStore) {
        StoreModel& store = *m_currentStore;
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
        detach([](QPointer<StoreStore> self,
                   std::shared_ptr<StoreModel> changed) -> QCoro::Task<void> {
            if (self)
                co_await self->saveLocalStore(std::move(changed));
        }(QPointer<StoreStore>(this), m_currentStore));
    }
    co_return result;
}

QCoro::Task<SendTempResult> StoreStore::sendTempData()
{
    QPointer<StoreStore> self(this);
    // A push asked for while one runs waits for it and then pushes on its own, reading the
    // local records afresh: a record saved during the first push is sent, not cleared unsent.
    while (self && self->m_pushRunning)
        co_await qCoro(this, &StoreStore::tempDataSent);
    if (!self)
        co_return SendTempResult {false};
    m_pushRunning = true;
    const SendTempResult result = co_await pushTempData();
    if (self) {
        m_pushRunning = false;
        emit tempDataSent();
    }
    co_return result;
}

QCoro::Task<SendTempResult> StoreStore::pushTempData()
{
    // Accepted means nothing is left unsent, so the caller may clear the local data. Records
    // saved while a round ran go with the next round; a few rounds are enough for a till.
    constexpr int rounds = 3;
    try {
        for (int round = 0; round < rounds; ++round) {
            const SendTempProductsResponse products = co_await m_useCases.sendTempProducts.call();
            const SendTempCustomersResponse customers
                = co_await m_useCases.sendTempCustomers.call();
            const SendTempOrdersResponse orders = co_await m_useCases.sendTempOrders.call();
            if (!noErrors(products) || !noErrors(customers) || !noErrors(orders))
                co_return false;
            const bool left = co_await m_useCases.hasUnsyncData.call();
            if (!left)
                co_return true;
        }
        co_return false;
    } catch (...) {
        co_return ApiErrorUtil::handleError(std::current_exception());
    }
}

QCoro::Task<ProductsResponse> StoreStore::syncProducts()
{
    try {
        co_return co_await m_useCases.syncProducts.call();
    } catch (...) {
        toastFailure(std::current_exception());
        throw;
    }
}

QCoro::Task<CustomersResponse> StoreStore::syncCustomers()
{
    try {
        co_return co_await m_useCases.syncCustomers.call();
    } catch (...) {
        toastFailure(std::current_exception());
        throw;
    }
}

QCoro::Task<bool> StoreStore::clearLocalData()
{
    return m_useCases.clearLocalData.call();
}

QCoro::Task<bool> StoreStore::hasUnsyncData()
{
    return m_useCases.hasUnsyncData.call();
}

QString StoreStore::toString() const
{
    const QStringList lines {
        QStringLiteral("fetchStoresFuture: ") + m_fetchStoresFuture.toString(),
        QStringLiteral("fetchStoreRolesFuture: ") + m_fetchStoreRolesFuture.toString(),
        QStringLiteral("storesResponse: ") + describe(m_storesResponse),
        QStringLiteral("storeRolesResponse: ") + describe(m_storeRolesResponse),
        QStringLiteral("store: ") + describe(m_store),
        QStringLiteral("currentStore: ") + describe(m_currentStore),
        QStringLiteral("primaryCurrency: ") + describe(m_primaryCurrency),
        QStringLiteral("secondaryCurrency: ") + describe(m_secondaryCurrency),
        QStringLiteral("success: ") + describe(m_success),
        QStringLiteral("loading: ") + describe(loading()),
    };
    return lines.join(u'\n');
}
