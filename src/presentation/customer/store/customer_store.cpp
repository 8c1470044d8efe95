/*
 * Keeps the customer state shared by the list, the form and the sale's picker, and runs every load
 * and write through StoreAction objects. A list load reads the local page with m_reading, places
 * it for page 1, and then starts the back-end request on m_fetching without waiting for it.
 * placeServerPage then replaces the list on page 1 or appends below it on later pages. Because
 * m_fetching keeps only its newest run, changing the query or starting a new load drops older
 * answers. Inserts, updates and removals run on m_saving and reload page 1 once they succeed.
 */
#include "presentation/customer/store/customer_store.h"

#include <QStringList>

#include "core/async/detach.h"
#include "core/store/failure.h"
#include "core/store/local_first.h"
#include "core/store/lost_create.h"

namespace {

using Rows = std::vector<std::shared_ptr<Customer>>;

qint64 pageOf(const GetCustomersParams& params)
{
    // An absent page counts as 1 everywhere the store decides between replacing and appending.
    return params.page.value_or(1);
}

// The rows shown followed by the page's own rows.
Rows appended(const std::optional<CustomersResponse>& shown, const CustomersResponse& page)
{
    // The shown rows come first: 20 shown plus a 20-row page gives 40.
    Rows rows;
    if (shown && shown->data)
        rows = *shown->data;
    if (page.data)
        rows.insert(rows.end(), page.data->begin(), page.data->end());
    return rows;
}

QString describe(const std::optional<QString>& text)
{
    // Used only by toString, where an absent value is printed as "null".
    return text ? *text : QStringLiteral("null");
}

} // namespace

// m_reading gets no error store, so its failures reach only the caller of getCustomers and not the
// screen. m_fetchingSale and m_readingSale are built in-class after m_errorStore, whose pointer is
// already set by then.
CustomerStore::CustomerStore(
    CustomerUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_fetching(m_errorStore.get(), StoreAction::Runs::newestWins),
      m_reading(nullptr, StoreAction::Runs::newestWins), m_syncing(m_errorStore.get()),
      m_saving(m_errorStore.get())
{
    // loading() and this signal follow the back-end fetch only, not the local read.
    connect(&m_fetching, &StoreAction::loadingChanged, this, &CustomerStore::loadingChanged);
    // The local copy stands in for the back end: a connection failure is no news.
    m_fetchingSale.setQuietWhen(
        [](const Failure& failure) { return failure.kind == Failure::Kind::connection; });
}

void CustomerStore::setCustomersResponse(std::optional<CustomersResponse> response)
{
    // Only absent-to-absent is skipped. Any present response emits, even one equal to the current
    // one.
    if (!response && !m_customersResponse)
        return;
    m_customersResponse = std::move(response);
    emit customersResponseChanged();
}

void CustomerStore::setGetCustomersParams(GetCustomersParams params)
{
    m_getCustomersParams = std::move(params);
    // Answers to the replaced query no longer belong on screen.
    m_reading.supersede();
    m_fetching.supersede();
    emit getCustomersParamsChanged();
}

void CustomerStore::setCustomer(std::shared_ptr<Customer> customer)
{
    // Identity is by pointer, so a different object with the same fields still counts as a change.
    if (customer == m_customer)
        return;
    m_customer = std::move(customer);
    emit customerChanged();
}

void CustomerStore::setCustomerActionType(std::optional<QString> actionType)
{
    if (actionType == m_customerActionType)
        return;
    m_customerActionType = std::move(actionType);
    emit customerActionTypeChanged();
}

QCoro::Task<void> CustomerStore::getCustomers(
    std::optional<qint64> page, std::optional<QString> search)
{
    // An absent argument keeps the stored value, so getCustomers() repeats the current page and
    // search.
    if (search)
        m_getCustomersParams.search = *search;
    if (page)
        m_getCustomersParams.page = *page;

    // Each load replaces the one before: a slower local read or server answer of an earlier
    // query (a search typed further, then cleared) must not land over this one.
    m_fetching.supersede();
    // The local read and the server request each get a snapshot of the query as it is at that
    // moment.
    GetCustomersParams localQuery = m_getCustomersParams;
    QCoro::Task<CustomersResponse> reading
        = m_useCases.getCustomersLocal.call(std::move(localQuery));
    QCoro::Task<ActionOutcome<CustomersResponse>> run
        = m_reading.run(std::move(reading), [this](const CustomersResponse& local) {
              // The page is checked when the answer arrives. Later pages never place their local
              // rows here, because they wait for the back end.
              if (pageOf(m_getCustomersParams) == 1)
                  setCustomersResponse(local);
          });
    ActionOutcome<CustomersResponse> shown = co_await std::move(run);
    shown.rethrowFailure();
    // A read superseded by a newer load stops here, so no server request goes out for it.
    if (!shown.ok())
        co_return;

    GetCustomersParams serverQuery = m_getCustomersParams;
    // Detached, so the caller resumes as soon as the local page is handled. The local page travels
    // along in case the back end can't be reached.
    detach(fetchServerPage(std::move(serverQuery), std::move(*shown.value)));
}

QCoro::Task<void> CustomerStore::fetchServerPage(
    GetCustomersParams params, CustomersResponse localPage)
{
    QCoro::Task<CustomersResponse> work = m_useCases.getCustomers.call(std::move(params));
    QCoro::Task<ActionOutcome<CustomersResponse>> run = m_fetching.run(
        std::move(work), [this](const CustomersResponse& answer) { placeServerPage(answer); });
    const ActionOutcome<CustomersResponse> outcome = co_await std::move(run);
    // Without a connection a later page adds the local rows of that page below those shown;
    // page 1 keeps the local page already placed. The failure is in the error store.
    if (outcome.status == ActionStatus::failed && outcome.failedWith(Failure::Kind::connection)
        && pageOf(m_getCustomersParams) > 1) {
        // With 20 rows shown and 20 rows in the local page 2, the list grows to 40.
        localPage.data = appended(m_customersResponse, localPage);
        setCustomersResponse(std::move(localPage));
    }
}

void CustomerStore::placeServerPage(CustomersResponse page)
{
    // Page 3 of 20 rows after 40 shown gives 60 rows. Page 1 replaces whatever was shown.
    if (pageOf(m_getCustomersParams) > 1)
        page.data = appended(m_customersResponse, page);
    setCustomersResponse(std::move(page));
}

QCoro::Task<void> CustomerStore::syncCustomers()
{
    QCoro::Task<CustomersResponse> work = m_useCases.sync.call();
    QCoro::Task<ActionOutcome<CustomersResponse>> run = m_syncing.run(std::move(work));
    ActionOutcome<CustomersResponse> outcome = co_await std::move(run);
    // Only a successful sync reloads the list.
    if (!outcome.ok())
        co_return;
    detach(getCustomers(1));
}

void CustomerStore::reloadFirstPage()
{
    // Page 1 again, keeping the search: reloading the current later page would add its rows a
    // second time below the rows already shown.
    detach(getCustomers(1));
}

QCoro::Task<std::shared_ptr<Customer>> CustomerStore::findCreated(QString uuid)
{
    GetCustomersParams params;
    params.page = 1;
    QCoro::Task<CustomersResponse> work = m_useCases.getCustomers.call(std::move(params));
    // Running on m_fetching supersedes a pending list load, so the list is placed only if it still
    // shows page 1 without a search. Only the back end's page 1 is searched. A match needs an id
    // from the back end, and the last match wins.
    QCoro::Task<ActionOutcome<CustomersResponse>> run
        = m_fetching.run(std::move(work), [this](const CustomersResponse& answer) {
              if (pageOf(m_getCustomersParams) == 1
                  && m_getCustomersParams.search.value_or(QString()).isEmpty())
                  placeServerPage(answer);
          });
    const ActionOutcome<CustomersResponse> outcome = co_await std::move(run);
    std::shared_ptr<Customer> found;
    if (outcome.ok() && outcome.value->data)
        for (const auto& customer : *outcome.value->data)
            if (customer && customer->id && customer->uuid == uuid)
                found = customer;
    co_return found;
}

Customer CustomerStore::target() const
{
    // A copy, so the use case never changes the object the form holds.
    return m_customer ? *m_customer : Customer {};
}

QCoro::Task<ActionOutcome<Customer>> CustomerStore::insert()
{
    Customer sent = target();
    QCoro::Task<Customer> work = m_useCases.insert.call(std::move(sent));
    // Page 1 is reloaded rather than the current page, so appended rows are not added twice.
    return m_saving.run(std::move(work), [this](const Customer&) { reloadFirstPage(); });
}

QCoro::Task<ActionOutcome<Customer>> CustomerStore::update()
{
    Customer sent = target();
    QCoro::Task<Customer> work = m_useCases.update.call(std::move(sent));
    return m_saving.run(std::move(work), [this](const Customer&) { reloadFirstPage(); });
}

QCoro::Task<ActionOutcome<Customer>> CustomerStore::save(bool update)
{
    // The pointer is taken before the write, because the form may switch customers while the save
    // is pending.
    const std::shared_ptr<Customer> sent = m_customer;
    QCoro::Task<ActionOutcome<Customer>> write = update ? this->update() : insert();
    ActionOutcome<Customer> outcome = co_await std::move(write);
    if (outcome.ok())
        co_return outcome;
    // Found again, the form goes on as its edit.
    const auto adopted = [this, sent] {
        // The action type changes only if the form still holds this customer.
        sent->syncType = QStringLiteral("update");
        if (m_customer == sent)
            setCustomerActionType(QStringLiteral("update"));
    };
    const auto find = [this](QString uuid) { return findCreated(std::move(uuid)); };
    // Only an unknown outcome can mean the create reached the back end. Other failures still go
    // through settle with lost set to false.
    const bool lost = outcome.failedWith(Failure::Kind::outcomeUnknown);
    QCoro::Task<bool> settling = lostCreate::settle(lost, sent, find, adopted);
    const bool settled = co_await std::move(settling);
    // When settled, findCreated has already reread page 1, so no further reload is needed.
    if (settled)
        co_return outcome;
    // A saved customer has already been reloaded; after a failure the list is read again all
    // the same.
    QCoro::Task<void> reload = getCustomers();
    co_await std::move(reload);
    co_return outcome;
}

QCoro::Task<ActionOutcome<bool>> CustomerStore::remove()
{
    Customer sent = target();
    QCoro::Task<bool> work = m_useCases.remove.call(std::move(sent));
    return m_saving.run(std::move(work), [this](bool) { reloadFirstPage(); });
}

QString CustomerStore::toString() const
{
    QStringList lines;
    const qint64 rows = m_customersResponse && m_customersResponse->data
        ? static_cast<qint64>(m_customersResponse->data->size())
        : 0;
    // A debug dump of the list's state, one field per line.
    lines << QStringLiteral("fetchCustomersFuture: %1")
                 .arg(loading() ? QStringLiteral("pending") : QStringLiteral("completed"));
    lines << QStringLiteral("customersResponse: %1")
                 .arg(m_customersResponse ? QStringLiteral("%1 rows").arg(rows)
                                          : QStringLiteral("null"));
    lines << QStringLiteral("getCustomersParams: %1")
                 .arg(QString::fromStdString(m_getCustomersParams.toJson().dump()));
    lines << QStringLiteral("customer: %1")
                 .arg(m_customer ? describe(m_customer->name) : QStringLiteral("null"));
    lines << QStringLiteral("customerActionType: %1").arg(describe(m_customerActionType));
    return lines.join(QLatin1Char('\n'));
}

void CustomerStore::setSaleCustomers(std::optional<CustomersResponse> response)
{
    // Same rule as setCustomersResponse: only absent-to-absent is silent.
    if (!m_saleCustomers && !response)
        return;
    m_saleCustomers = std::move(response);
    emit saleCustomersChanged();
}

void CustomerStore::forgetSaleCustomers()
{
    setSaleCustomers(std::nullopt);
}

QCoro::Task<void> CustomerStore::getSaleCustomers(std::optional<QString> search)
{
    // The old results vanish at once, so a new search never shows the previous search's rows.
    setSaleCustomers(std::nullopt);
    GetCustomersParams params;
    params.search = std::move(search);
    QCoro::Task<CustomersResponse> local = m_useCases.getCustomersLocal.call(params);
    // The lambda captures params by value, so the back end is asked for the same search as the
    // local read even after this coroutine ends.
    QCoro::Task<void> showing = showLocalThenFetch(
        m_readingSale, std::move(local), m_fetchingSale,
        [this, params] { return m_useCases.getCustomers.call(params); },
        [this](CustomersResponse& found) { setSaleCustomers(std::move(found)); });
    co_await std::move(showing);
}
