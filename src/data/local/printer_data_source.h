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
    // The one record whose key is the printer's id, for printers without uuid: matching those
    // by their absent uuid would reach every other printer that lacks one. 0 without an id.
    QCoro::Task<qint64> updateByKey(const PrinterModel& printer)
    {
        if (!printer.id)
            return zero();
        return m_collection.updateKey(*printer.id, printer.toJson());
    }
    QCoro::Task<qint64> removeByKey(const PrinterModel& printer)
    {
        return printer.id ? m_collection.removeKey(*printer.id) : zero();
    }

private:
    static QCoro::Task<qint64> zero() { co_return 0; }
};
