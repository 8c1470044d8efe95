/*
 * Holds the supplier list, its query, the supplier being edited and that edit's action type,
 * emitting a signal when each one changes. Reads run through m_fetching and writes through
 * m_saving. The two StoreActions share one error store, but only m_fetching's loading state is
 * forwarded as loadingChanged. Each successful write reloads the list with the stored query.
 * save() gives a create a uuid and, when the create's answer is lost, lets lostCreate::settle use
 * findCreated to adopt the supplier the back end stored.
 */
#include "presentation/supplier/store/supplier_store.h"

#include <QUuid>

#include "core/async/detach.h"
#include "core/store/failure.h"
#include "core/store/lost_create.h"
#include "domain/entities/supplier.h"

SupplierStore::SupplierStore(
    SupplierUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_fetching(m_errorStore.get()), m_saving(m_errorStore.get())
{
    // Only list requests drive loadingChanged, so a save never shows the list as loading.
    connect(&m_fetching, &StoreAction::loadingChanged, this, &SupplierStore::loadingChanged);
}

void SupplierStore::setSuppliers(std::optional<SupplierList> suppliers)
{
    // Clearing a list that is already absent emits nothing. Any other call emits, even when the
    // new list equals the old one.
    if (!suppliers && !m_suppliers)
        return;
    m_suppliers = std::move(suppliers);
    emit suppliersChanged();
}

void SupplierStore::setGetSuppliersParams(GetSuppliersParams params)
{
    m_getSuppliersParams = std::move(params);
    emit getSuppliersParamsChanged();
}

void SupplierStore::setSupplier(std::shared_ptr<Supplier> supplier)
{
    if (supplier == m_supplier)
        return;
    m_supplier = std::move(supplier);
    emit supplierChanged();
}

void SupplierStore::setSupplierActionType(std::optional<QString> actionType)
{
    if (actionType == m_supplierActionType)
        return;
    m_supplierActionType = std::move(actionType);
    emit supplierActionTypeChanged();
}

QCoro::Task<ActionOutcome<SupplierList>> SupplierStore::fetch(std::optional<QString> search)
{
    // The search is written into the stored params, so later reloads without a search keep it.
    // nullopt leaves the previous search in place.
    if (search)
        m_getSuppliersParams.search = *search;
    // The request gets its own copy of the params, so a later change to them does not alter this
    // request.
    GetSuppliersParams query = m_getSuppliersParams;
    QCoro::Task<SupplierList> work = m_useCases.getSuppliers.call(std::move(query));
    return m_fetching.run(
        std::move(work), [this](const SupplierList& list) { setSuppliers(list); });
}

void SupplierStore::getSuppliers(std::optional<QString> search)
{
    detach(fetch(std::move(search)));
}

QCoro::Task<void> SupplierStore::loadSuppliers(std::optional<QString> search)
{
    QCoro::Task<ActionOutcome<SupplierList>> run = fetch(std::move(search));
    co_await std::move(run);
}

QCoro::Task<std::shared_ptr<Supplier>> SupplierStore::findCreated(Supplier sent)
{
    // The search uses only the trimmed name, so candidates are limited to what that search
    // returns.
    GetSuppliersParams byName;
    byName.search = sent.name.value_or(QString()).trimmed();
    QCoro::Task<SupplierList> work = m_useCases.getSuppliers.call(std::move(byName));
    QCoro::Task<ActionOutcome<SupplierList>> run = m_fetching.run(std::move(work));
    const ActionOutcome<SupplierList> outcome = co_await std::move(run);
    const auto same = [](const std::optional<QString>& a, const std::optional<QString>& b) {
        return a.value_or(QString()).trimmed() == b.value_or(QString()).trimmed();
    };
    std::shared_ptr<Supplier> found;
    if (outcome.ok()) {
        for (const auto& supplier : *outcome.value) {
            // Rows without an id are skipped because they could not be adopted for editing.
            if (!supplier || !supplier->id)
                continue;
            // A uuid match ends the search at once, whatever name matches were seen before it.
            if (sent.uuid && supplier->uuid == sent.uuid) {
                found = supplier;
                break;
            }
            const bool typed = same(supplier->name, sent.name) && same(supplier->phone, sent.phone);
            // Absent, empty and space-padded values all compare equal through same(). Among the
            // name-and-phone matches the highest id wins; for example, ids 12 and 17 give 17.
            if (typed && (!found || *supplier->id > *found->id))
                found = supplier;
        }
    }
    co_return found;
}

Supplier SupplierStore::target() const
{
    // With no supplier, a default Supplier is sent.
    return m_supplier ? *m_supplier : Supplier {};
}

QCoro::Task<ActionOutcome<Supplier>> SupplierStore::insert()
{
    Supplier sent = target();
    QCoro::Task<Supplier> work = m_useCases.insert.call(std::move(sent));
    return m_saving.run(std::move(work), [this](const Supplier&) { getSuppliers(); });
}

QCoro::Task<ActionOutcome<Supplier>> SupplierStore::update()
{
    Supplier sent = target();
    QCoro::Task<Supplier> work = m_useCases.update.call(std::move(sent));
    return m_saving.run(std::move(work), [this](const Supplier&) { getSuppliers(); });
}

QCoro::Task<ActionOutcome<Supplier>> SupplierStore::save(bool update)
{
    // The uuid is written into the shared supplier itself, so the one that was sent stays the one
    // that findCreated looks for.
    const std::shared_ptr<Supplier> sent = m_supplier;
    // A create carries a uuid of its own, like every record this terminal makes; when its answer
    // is lost it is found again by that uuid or by what was typed.
    if (!update && sent && !sent->uuid)
        sent->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QCoro::Task<ActionOutcome<Supplier>> write = update ? this->update() : insert();
    ActionOutcome<Supplier> outcome = co_await std::move(write);
    if (outcome.ok())
        co_return outcome;
    // Found again, the form goes on as its edit.
    const auto adopted = [this, sent] {
        // The supplier is adopted only if the form still edits the same supplier that was sent.
        if (m_supplier == sent)
            setSupplierActionType(QStringLiteral("update"));
    };
    const auto find = [this, sent](QString) { return findCreated(*sent); };
    // Only an outcomeUnknown failure counts as a lost answer. Every other failure reaches settle
    // with lost set to false.
    const bool lost = outcome.failedWith(Failure::Kind::outcomeUnknown);
    QCoro::Task<bool> settling = lostCreate::settle(lost, sent, find, adopted);
    co_await std::move(settling);
    // After any failure the list is asked for again, and the failed outcome is returned to the
    // form.
    getSuppliers();
    co_return outcome;
}

QCoro::Task<ActionOutcome<bool>> SupplierStore::remove()
{
    Supplier sent = target();
    QCoro::Task<bool> work = m_useCases.remove.call(std::move(sent));
    // The success flag is ignored here; any call that completes reloads the list.
    return m_saving.run(std::move(work), [this](bool) { getSuppliers(); });
}
