#include "presentation/printer/store/printer_store.h"

#include <QPointer>

#include "core/async/detach.h"
#include "utils/api_error_util.h"

PrinterStore::PrinterStore(GetPrintersUseCase& getPrinters,
    GetPrintersFromApiUseCase& getPrintersFromApi, InsertPrinterUseCase& insertPrinter,
    UpdatePrinterUseCase& updatePrinter, DeletePrinterUseCase& deletePrinter,
    std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_getPrinters(getPrinters), m_getPrintersFromApi(getPrintersFromApi),
      m_insertPrinter(insertPrinter), m_updatePrinter(updatePrinter),
      m_deletePrinter(deletePrinter), m_errorStore(std::move(errorStore))
{ }

void PrinterStore::setPrinter(std::shared_ptr<PrinterModel> printer)
{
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

void PrinterStore::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QCoro::Task<void> PrinterStore::getPrinters()
{
    QPointer self(this);
    PrinterList printers = co_await m_getPrinters.call();
    if (!self)
        co_return;
    m_printers = std::move(printers);
    emit printersChanged();
}

QCoro::Task<void> PrinterStore::getPrintersFromApi()
{
    QPointer self(this);
    PrinterList printers = co_await m_getPrintersFromApi.call();
    if (!self)
        co_return;
    m_printersFromApi = std::move(printers);
    emit printersFromApiChanged();
}

QCoro::Task<std::optional<qint64>> PrinterStore::insert()
{
    return run(m_insertPrinter, false);
}

QCoro::Task<std::optional<qint64>> PrinterStore::update()
{
    return run(m_updatePrinter, true);
}

QCoro::Task<std::optional<qint64>> PrinterStore::remove()
{
    return run(m_deletePrinter, true);
}

template <class UseCase>
QCoro::Task<std::optional<qint64>> PrinterStore::run(UseCase& useCase, bool needsTarget)
{
    const PrinterModel printer = m_printer ? *m_printer : PrinterModel {};
    // A printer with neither uuid nor record key names no record: touching "every record
    // without uuid" would change printers the user never chose.
    if (needsTarget && !printer.uuid && !printer.id)
        co_return 0;

    QPointer self(this);
    setLoading(true);
    std::exception_ptr failure;
    qint64 result = 0;
    try {
        // The call copies the printer outside the awaited expression.
        QCoro::Task<qint64> call = useCase.call(printer);
        result = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    setLoading(false);
    if (failure) {
        m_errorStore->setErrorMessage(ApiErrorUtil::handleError(failure));
        co_return std::nullopt;
    }
    detach(getPrinters());
    co_return result;
}
