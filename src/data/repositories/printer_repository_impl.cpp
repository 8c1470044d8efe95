/*
 * Serves printers from the local data source, or from the API with each record wrapped in a shared
 * pointer. Updates and removals go to the local source, using the key-based variant when the
 * printer has no uuid.
 */
#include "data/repositories/printer_repository_impl.h"

#include "data/repositories/repository_support.h"

QCoro::Task<PrinterList> PrinterRepositoryImpl::getPrinters()
{
    co_return co_await m_dataSource.getPrinters();
}

QCoro::Task<PrinterList> PrinterRepositoryImpl::getPrintersFromApi()
{
    co_return repository::shareAll(co_await m_api.getPrinters());
}

QCoro::Task<qint64> PrinterRepositoryImpl::insert(PrinterModel printer)
{
    co_return co_await m_dataSource.insert(printer);
}

QCoro::Task<qint64> PrinterRepositoryImpl::update(PrinterModel printer)
{
    // With no uuid the key-based call is used; otherwise the plain one is used.
    if (!printer.uuid)
        co_return co_await m_dataSource.updateByKey(printer);
    co_return co_await m_dataSource.update(printer);
}

QCoro::Task<qint64> PrinterRepositoryImpl::remove(PrinterModel printer)
{
    if (!printer.uuid)
        co_return co_await m_dataSource.removeByKey(printer);
    co_return co_await m_dataSource.remove(printer);
}
