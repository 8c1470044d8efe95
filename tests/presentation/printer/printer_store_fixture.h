#pragma once

#include <memory>

#include "domain/usecases/printer_use_cases.h"
#include "presentation/printer/store/printer_store.h"

namespace test {

// A printer store over a repository the test holds, built as the object graph builds it: the
// five printer use cases and an error store of its own.
class PrinterStoreOver {
public:
    explicit PrinterStoreOver(PrinterRepository& repository)
        : m_getPrinters(repository), m_getPrintersFromApi(repository), m_insert(repository),
          m_update(repository), m_delete(repository),
          store({.getPrinters = m_getPrinters,
                    .getPrintersFromApi = m_getPrintersFromApi,
                    .insert = m_insert,
                    .update = m_update,
                    .remove = m_delete},
              std::make_unique<ErrorStore>())
    { }

private:
    GetPrintersUseCase m_getPrinters;
    GetPrintersFromApiUseCase m_getPrintersFromApi;
    InsertPrinterUseCase m_insert;
    UpdatePrinterUseCase m_update;
    DeletePrinterUseCase m_delete;

public:
    PrinterStore store;
};

} // namespace test
