#include "data/network/api/printer_api.h"

#include "data/network/api_answer.h"

QCoro::Task<std::vector<PrinterModel>> PrinterApi::getPrinters()
{
    const ApiResponse r = co_await m_client.get(m_client.url(QStringLiteral("/printers")));
    co_return apiAnswer::dataList<PrinterModel>(r);
}
