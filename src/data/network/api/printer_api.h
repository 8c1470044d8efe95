/*
 * Declares the single printer-list call over a shared ApiClient.
 */
#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/printer_model.h"

class PrinterApi {
public:
    explicit PrinterApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<std::vector<PrinterModel>> getPrinters();

private:
    ApiClient& m_client;
};
