#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "domain/repositories/printer_repository.h"

// This terminal's printers as printing needs them: the list as last loaded, and a reload when a
// printer's link changes. The printer feature's store is the one implementation; printing
// reaches the printers only through this.
class TerminalPrinters {
public:
    virtual ~TerminalPrinters() = default;

    // Absent until the first load.
    virtual const std::optional<PrinterList>& printers() const = 0;
    // Loads the list afresh; a failure reaches the caller and leaves the list as it was.
    virtual QCoro::Task<void> getPrinters() = 0;
};
