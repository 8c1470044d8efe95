#include "presentation/printer/store/printer_store.h"

#include <QPointer>

#include "core/async/detach.h"

PrinterStore::PrinterStore(
    PrinterRepository& repository, ErrorReporter reportError, QObject* parent)
    : QObject(parent), m_repository(repository), m_reportError(std::move(reportError))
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
    PrinterList printers = co_await m_repository.getPrinters();
    if (!self)
        co_return;
    m_printers = std::move(printers);
    emit printersChanged();
}

QCoro::Task<void> PrinterStore::getPrintersFromApi()
{
    QPointer self(this);
    PrinterList printers = co_await m_repository.getPrintersFromApi();
    if (!self)
        co_return;
    m_printersFromApi = std::move(printers);
    emit printersFromApiChanged();
}

QCoro::Task<std::optional<qint64>> PrinterStore::insert()
{
    return run(&PrinterRepository::insert, false);
}

QCoro::Task<std::optional<qint64>> PrinterStore::update()
{
    return run(&PrinterRepository::update, true);
}

QCoro::Task<std::optional<qint64>> PrinterStore::remove()
{
    return run(&PrinterRepository::remove, true);
}

QCoro::Task<std::optional<qint64>> PrinterStore::run(Operation operation, bool needsTarget)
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
        result = co_await (m_repository.*operation)(printer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    setLoading(false);
    if (failure) {
        if (m_reportError)
            m_reportError(failure);
        co_return std::nullopt;
    }
    detach(getPrinters());
    co_return result;
}
