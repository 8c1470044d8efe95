/*
 * Printer repository over a borrowed local data source and a borrowed API. Neither is owned, so
 * both must outlive the repository.
 */
#pragma once

#include "data/local/printer_data_source.h"
#include "data/network/api/printer_api.h"
#include "domain/repositories/printer_repository.h"

class PrinterRepositoryImpl final : public PrinterRepository {
public:
    PrinterRepositoryImpl(PrinterDataSource& dataSource, PrinterApi& api)
        : m_dataSource(dataSource), m_api(api)
    { }

    QCoro::Task<PrinterList> getPrinters() override;
    QCoro::Task<PrinterList> getPrintersFromApi() override;
    QCoro::Task<qint64> insert(PrinterModel printer) override;
    QCoro::Task<qint64> update(PrinterModel printer) override;
    QCoro::Task<qint64> remove(PrinterModel printer) override;

private:
    /* Reference members make the class non-assignable; they are bound once in the constructor. */
    PrinterDataSource& m_dataSource;
    PrinterApi& m_api;
};
