/*
 * Fetches the printer list with one GET of "/printers", and dataList reads the answer into a
 * vector of PrinterModel.
 */
#include "data/network/api/printer_api.h"

#include "data/network/api_answer.h"

QCoro::Task<std::vector<PrinterModel>> PrinterApi::getPrinters()
{
    const QString address = m_client.url(QStringLiteral("/printers"));
    const ApiResponse r = co_await m_client.get(address);
    co_return apiAnswer::dataList<PrinterModel>(r);
}
