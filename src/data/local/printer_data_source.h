#pragma once

#include "data/local/local_data_source.h"
#include "domain/entities/printer_model.h"

// The "printers" collection: this terminal's printers, found by "uuid". A printer's id is the
// key of its record. Also: insert (gives the key, the printer's id from then on), update,
// remove and deleteAll.
class PrinterDataSource : public RecordDataSource<PrinterModel> {
public:
    explicit PrinterDataSource(LocalDatabaseClient& client)
        : RecordDataSource(client, "printers", "uuid")
    { }

    // Every printer in key order, each with its record key as id.
    QCoro::Task<std::vector<std::shared_ptr<PrinterModel>>> getPrinters();
};
