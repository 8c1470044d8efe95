#pragma once

#include <QList>

#include "domain/repositories/printer_repository.h"

namespace test {

// Printer records in memory, with the matching rule the local records must follow. Each call is
// logged; `failNext` makes the next call throw.
class FakePrinterRepository final : public PrinterRepository {
public:
    QCoro::Task<PrinterList> getPrinters() override;
    QCoro::Task<PrinterList> getPrintersFromApi() override;
    QCoro::Task<qint64> insert(PrinterModel printer) override;
    QCoro::Task<qint64> update(PrinterModel printer) override;
    QCoro::Task<qint64> remove(PrinterModel printer) override;

    PrinterList records;
    PrinterList fromApi;
    QList<PrinterModel> calls;
    bool failNext = false;

private:
    void maybeFail();
    bool targets(const PrinterModel& record, const PrinterModel& printer) const;
};

} // namespace test
