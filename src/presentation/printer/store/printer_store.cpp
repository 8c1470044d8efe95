/*
 * Keeps this terminal's printer list, the back end's list and the printer the form edits. The two
 * lists load through their own StoreActions, whose success callbacks replace the list and emit its
 * changed signal. Insert, update and remove all go through save on m_saving. m_saving is built
 * with the error store, so failed writes are recorded there, and it also drives loading().
 */
#include "presentation/printer/store/printer_store.h"

#include "core/async/detach.h"

PrinterStore::PrinterStore(
    PrinterUseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_saving(m_errorStore.get())
{
    // Only the writes' loading state is forwarded; list loads do not raise the overlay.
    connect(&m_saving, &StoreAction::loadingChanged, this, &PrinterStore::loadingChanged);
}

void PrinterStore::setPrinter(std::shared_ptr<PrinterModel> printer)
{
    // Compares pointers, not contents: handing back the same object after editing it emits
    // nothing.
    if (printer == m_printer)
        return;
    m_printer = std::move(printer);
    emit printerChanged();
}

void PrinterStore::setPrinterActionType(std::optional<QString> actionType)
{
    if (actionType == m_printerActionType)
        return;
    m_printerActionType = std::move(actionType);
    emit printerActionTypeChanged();
}

QCoro::Task<void> PrinterStore::getPrinters()
{
    QCoro::Task<PrinterList> work = m_useCases.getPrinters.call();
    QCoro::Task<ActionOutcome<PrinterList>> run
        = m_loading.run(std::move(work), [this](const PrinterList& printers) {
              m_printers = printers;
              emit printersChanged();
          });
    const ActionOutcome<PrinterList> outcome = co_await std::move(run);
    // Hands a failed load to the awaiting caller.
    outcome.rethrowFailure();
}

QCoro::Task<void> PrinterStore::getPrintersFromApi()
{
    QCoro::Task<PrinterList> work = m_useCases.getPrintersFromApi.call();
    QCoro::Task<ActionOutcome<PrinterList>> run
        = m_loadingFromApi.run(std::move(work), [this](const PrinterList& printers) {
              m_printersFromApi = printers;
              emit printersFromApiChanged();
          });
    const ActionOutcome<PrinterList> outcome = co_await std::move(run);
    outcome.rethrowFailure();
}

QCoro::Task<ActionOutcome<qint64>> PrinterStore::insert()
{
    return save(m_useCases.insert, false);
}

QCoro::Task<ActionOutcome<qint64>> PrinterStore::update()
{
    return save(m_useCases.update, true);
}

QCoro::Task<ActionOutcome<qint64>> PrinterStore::remove()
{
    return save(m_useCases.remove, true);
}

template <class UseCase>
QCoro::Task<ActionOutcome<qint64>> PrinterStore::save(UseCase& useCase, bool needsTarget)
{
    // Copies the printer at the start, so changes made to the shared object during the write do
    // not affect it.
    const PrinterModel printer = m_printer ? *m_printer : PrinterModel {};
    // A printer with neither uuid nor record key names no record: touching "every record
    // without uuid" would change printers the user never chose.
    if (needsTarget && !printer.uuid && !printer.id) {
        // Counts as done with the value 0, without calling the use case or touching the error
        // store.
        ActionOutcome<qint64> untouched;
        untouched.status = ActionStatus::done;
        untouched.value = 0;
        co_return untouched;
    }

    QCoro::Task<qint64> work = useCase.call(printer);
    QCoro::Task<ActionOutcome<qint64>> run
        = m_saving.run(std::move(work), [this](qint64) { detach(getPrinters()); });
    ActionOutcome<qint64> outcome = co_await std::move(run);
    co_return outcome;
}
