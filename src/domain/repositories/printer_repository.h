#pragma once

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "domain/entities/printer_model.h"

using PrinterList = std::vector<std::shared_ptr<PrinterModel>>;

// This terminal's printer records (kept locally, no network) and the back end's printer list.
// Failures reach the caller.
class PrinterRepository {
public:
    virtual ~PrinterRepository() = default;

    // Every local record in key order, each with its record key as id; empty when none.
    virtual QCoro::Task<PrinterList> getPrinters() = 0;
    // GET "printers": the answer's "data" (empty when absent); nothing is stored.
    virtual QCoro::Task<PrinterList> getPrintersFromApi() = 0;
    // Adds the printer's JSON as a new record; the new record key.
    virtual QCoro::Task<qint64> insert(PrinterModel printer) = 0;
    // Overwrites the records whose "uuid" equals the printer's uuid; a printer without uuid
    // targets only the record whose key is its id, never every record that lacks a uuid.
    // The number of records changed.
    virtual QCoro::Task<qint64> update(PrinterModel printer) = 0;
    // Removes the records chosen as for update; the number removed.
    virtual QCoro::Task<qint64> remove(PrinterModel printer) = 0;
};
