/*
 * Lists the printers, giving each the key of its record as its id so that updateByKey and
 * removeByKey can reach it.
 */
#include "data/local/printer_data_source.h"

QCoro::Task<std::vector<std::shared_ptr<PrinterModel>>> PrinterDataSource::getPrinters()
{
    std::vector<std::shared_ptr<PrinterModel>> printers;
    const auto found = co_await m_collection.find();
    for (const DbRecord& stored : found) {
        auto printer = std::make_shared<PrinterModel>(PrinterModel::fromJson(stored.value));
        // Any id stored inside the JSON is replaced by the record key.
        printer->id = stored.key;
        printers.push_back(std::move(printer));
    }
    co_return printers;
}
