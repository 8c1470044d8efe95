/*
 * Keeps printer records in a list and logs each insert, update and remove in calls before failNext
 * can throw, so a failed call is still logged. failNext throws once and then resets. Records are
 * matched by uuid when the given printer has one, otherwise by id.
 */
#include "fake_printer/fake_printer_repository.h"

#include <algorithm>
#include <stdexcept>

namespace test {

void FakePrinterRepository::maybeFail()
{
    if (failNext) {
        failNext = false;
        throw std::runtime_error("printer records unavailable");
    }
}

// A printer with a uuid matches only that uuid, even when the ids agree; a printer with neither
// uuid nor id matches nothing.
bool FakePrinterRepository::targets(const PrinterModel& record, const PrinterModel& printer) const
{
    if (printer.uuid)
        return record.uuid == printer.uuid;
    return printer.id && record.id == printer.id;
}

QCoro::Task<PrinterList> FakePrinterRepository::getPrinters()
{
    maybeFail();
    co_return PrinterList(records); // an explicit copy: co_return may move from lvalues
}

QCoro::Task<PrinterList> FakePrinterRepository::getPrintersFromApi()
{
    maybeFail();
    co_return PrinterList(fromApi);
}

QCoro::Task<qint64> FakePrinterRepository::insert(PrinterModel printer)
{
    calls.append(printer);
    maybeFail();
    // The key follows the last record's id, not the largest: ids 1 then 4 give 5, and an empty
    // list gives 1.
    const qint64 key = records.empty() ? 1 : records.back()->id.value_or(0) + 1;
    printer.id = key;
    records.push_back(std::make_shared<PrinterModel>(printer));
    co_return key;
}

QCoro::Task<qint64> FakePrinterRepository::update(PrinterModel printer)
{
    calls.append(printer);
    maybeFail();
    qint64 changed = 0;
    for (auto& record : records) {
        if (targets(*record, printer)) {
            const qint64 key = record->id.value_or(0);
            // The record is replaced whole but keeps its stored id; every match counts, so
            // duplicates give more than 1.
            record = std::make_shared<PrinterModel>(printer);
            record->id = key;
            ++changed;
        }
    }
    co_return changed;
}

QCoro::Task<qint64> FakePrinterRepository::remove(PrinterModel printer)
{
    calls.append(printer);
    maybeFail();
    const auto removed
        = std::erase_if(records, [&](const auto& r) { return targets(*r, printer); });
    co_return qint64(removed);
}

} // namespace test
