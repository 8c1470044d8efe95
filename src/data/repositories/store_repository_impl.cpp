/*
 * Store repository combining the stores API, the local store list, the store kept in preferences,
 * and the per-store data sources for orders, products, customers, categories and tables. Fetching
 * the store list falls back to the local copy only when a connection failure occurs and that copy
 * is non-empty. Further helpers report whether unsent records exist, count them, write them all as
 * one JSON file into the documents folder, and empty the store-specific tables.
 */
#include "data/repositories/store_repository_impl.h"

#include <exception>

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QDir>

#include "core/files/durable_file.h"
#include "core/http/api_exception.h"
#include "core/store/failure.h"
#include "data/local/synced_record_data_source.h"
#include "data/repositories/repository_support.h"
#include "platform/document_services.h"

QCoro::Task<StoresResponse> StoreRepositoryImpl::getStores(std::optional<bool> save)
{
    // Read on every call, so that a failed request finds it at hand.
    StoresResponse local = co_await m_stores.getStoresFromDb();
    // Keeps the API failure so the fallback can be decided outside the catch block.
    std::exception_ptr failure;
    try {
        StoresResponse answer = co_await m_api.getStores();
        // Only an explicit true saves; nullopt or false leaves the local list untouched.
        if (save == true) {
            // The delete and the inserts are started without being awaited, so the answer is
            // returned before they finish.
            repository::startWrite(m_stores.deleteAll());
            if (answer.data) {
                for (const auto& store : *answer.data)
                    repository::startWrite(m_stores.insert(*store));
            }
        }
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    // Without a copy kept here there is nothing to stand in for the answer: the failure is
    // the truth to tell (an empty list would read as a user with no stores).
    const bool kept = local.data && !local.data->empty();
    // Example: a connection failure with two stores on disk returns those two. Any other kind of
    // failure, or a connection failure with nothing stored, rethrows the original exception.
    if (Failure::kindOf(failure) != Failure::Kind::connection || !kept)
        std::rethrow_exception(failure);
    co_return local;
}

QCoro::Task<StoreModel> StoreRepositoryImpl::getStore(qint64 id)
{
    StoreModel store = co_await m_api.getStore(id);
    // A JSON round-trip copy goes to preferences in the background; the caller receives the API's
    // object.
    repository::startWrite(m_preferences.saveStore(StoreModel::fromJson(store.toJson())));
    co_return store;
}

QCoro::Task<std::optional<StoreModel>> StoreRepositoryImpl::getLocalStore()
{
    co_return co_await m_preferences.getStore();
}

QCoro::Task<bool> StoreRepositoryImpl::saveLocalStore(std::optional<StoreModel> store)
{
    co_return co_await m_preferences.saveStore(std::move(store));
}

QCoro::Task<bool> StoreRepositoryImpl::forgetLocalStore()
{
    co_return co_await m_preferences.forgetStore();
}

QCoro::Task<StoreModel> StoreRepositoryImpl::insert(StoreModel store)
{
    co_return co_await m_api.insert(std::move(store));
}

QCoro::Task<StoreModel> StoreRepositoryImpl::update(StoreModel store)
{
    co_return co_await m_api.update(std::move(store));
}

QCoro::Task<bool> StoreRepositoryImpl::updateSetting(UpdateStoreSettingFormData setting)
{
    co_return co_await m_api.updateSetting(std::move(setting));
}

QCoro::Task<bool> StoreRepositoryImpl::remove(StoreModel store)
{
    co_return co_await m_api.remove(std::move(store));
}

QCoro::Task<StoreRolesResponse> StoreRepositoryImpl::getStoreRoles()
{
    co_return co_await m_api.getStoreRoles();
}

QCoro::Task<bool> StoreRepositoryImpl::hasUnsyncData()
{
    // Three reads run in sequence, and the result is true when any of customers, products or
    // orders has a record still to send.
    const auto customers = co_await m_customers.getTempCustomersFromDb();
    const auto products = co_await m_products.getTempProductsFromDb();
    const auto orders = co_await m_orders.getTempOrdersFromDb();
    co_return !customers.empty() || !products.empty() || !orders.empty();
}

QCoro::Task<bool> StoreRepositoryImpl::clearLocalData()
{
    // The tables are emptied one after another, and a failing deletion stops the rest and
    // propagates, so a true result means all five finished.
    co_await m_products.deleteAll();
    co_await m_customers.deleteAll();
    co_await m_orders.deleteAll();
    co_await m_categories.deleteAll();
    // Another store's tables must not be offered when its own cannot be fetched.
    co_await m_tables.deleteAll();
    co_return true;
}

QCoro::Task<Json> StoreRepositoryImpl::unsentRecords()
{
    Json kept = Json::object();
    // Collects each record's stored value into a JSON array, keeping the stored shape rather than
    // converting to a model.
    const auto storedOf = [](const std::vector<DbRecord>& found) {
        Json values = Json::array();
        for (const DbRecord& record : found)
            values.push_back(record.value);
        return values;
    };
    // Every one, not the first page the push reads.
    const std::vector<DbRecord> orders
        = co_await m_orders.findStored(OrderDataSource::tempOrderFilter());
    // The orders, products and customers keys are always present as arrays, possibly empty.
    kept["orders"] = storedOf(orders);
    const std::vector<DbRecord> products = co_await m_products.findStored(unsyncedRecordFilter());
    kept["products"] = storedOf(products);
    const std::vector<DbRecord> customers = co_await m_customers.findStored(unsyncedRecordFilter());
    kept["customers"] = storedOf(customers);
    co_return kept;
}

namespace {

UnsentRecords countsOf(const Json& kept)
{
    UnsentRecords counts;
    // The counts are the array sizes under each key, so they match what a set-aside file contains.
    counts.orders = static_cast<qint64>(kept["orders"].size());
    counts.products = static_cast<qint64>(kept["products"].size());
    counts.customers = static_cast<qint64>(kept["customers"].size());
    return counts;
}

// A new file in the folder, never one written before: a second setting-aside within the same
// millisecond gets a number.
QString freshSetAsideName(const QDir& folder)
{
    // Example: if unsent-<stamp>.json already exists, unsent-<stamp>-2.json is tried, then -3,
    // until a name is free.
    const QString stamp
        = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = QStringLiteral("unsent-%1.json").arg(stamp);
    for (int n = 2; folder.exists(name); ++n)
        name = QStringLiteral("unsent-%1-%2.json").arg(stamp).arg(n);
    return name;
}

} // namespace

QCoro::Task<UnsentRecords> StoreRepositoryImpl::countUnsentRecords()
{
    const Json kept = co_await unsentRecords();
    co_return countsOf(kept);
}

QCoro::Task<UnsentRecords> StoreRepositoryImpl::setAsideUnsentRecords()
{
    const Json kept = co_await unsentRecords();
    UnsentRecords counts = countsOf(kept);
    // With nothing unsent, no file is written and no path is filled in.
    if (counts.total() == 0)
        co_return counts;
    const QString folderPath = DocumentServices::current().documentsFolder();
    // An empty documents path, or a folder that cannot be created, reaches the user as
    // set_aside_failed.
    if (folderPath.isEmpty() || !QDir().mkpath(folderPath))
        throw UserMessageError("set_aside_failed");
    const QDir folder(folderPath);
    const QString path = folder.filePath(freshSetAsideName(folder));
    const QByteArray text = json::dump(kept);
    // Sales and customers: the owner alone may read them.
    QString reason;
    // On failure the helper's reason is logged with the path before the user-facing error is
    // thrown.
    if (!writeWholeFile(path, text, &reason)) {
        qWarning().noquote() << "unsent records not set aside:" << path << reason;
        throw UserMessageError("set_aside_failed");
    }
    // The path is returned in native separator form.
    counts.file = QDir::toNativeSeparators(path);
    co_return counts;
}
