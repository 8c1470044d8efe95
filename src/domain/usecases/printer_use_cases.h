/*
 * Defines one final class per printer operation. Each is a UseCase bound at compile time to a
 * PrinterRepository member pointer, and adds only the inherited constructors.
 */
#pragma once

// This terminal's printers and the back end's printer list. Each use case hands its argument to one
// PrinterRepository operation.

#include "core/usecase/use_case.h"
#include "domain/repositories/printer_repository.h"

// Fixes the repository type for the printer use cases.
template <class Result, class Params, auto Op>
using PrinterUseCase = UseCase<PrinterRepository, Result, Params, Op>;

// This class and the next both have void params and answer PrinterList; they differ only in the
// bound member.
class GetPrintersUseCase final
    : public PrinterUseCase<PrinterList, void, &PrinterRepository::getPrinters> {
public:
    using UseCase::UseCase;
};

class GetPrintersFromApiUseCase final
    : public PrinterUseCase<PrinterList, void, &PrinterRepository::getPrintersFromApi> {
public:
    using UseCase::UseCase;
};

// The qint64 result is the new record key.
class InsertPrinterUseCase final
    : public PrinterUseCase<qint64, PrinterModel, &PrinterRepository::insert> {
public:
    using UseCase::UseCase;
};

// Here, and for delete, the qint64 is a count of records, not a key, so zero means no record
// matched.
class UpdatePrinterUseCase final
    : public PrinterUseCase<qint64, PrinterModel, &PrinterRepository::update> {
public:
    using UseCase::UseCase;
};

class DeletePrinterUseCase final
    : public PrinterUseCase<qint64, PrinterModel, &PrinterRepository::remove> {
public:
    using UseCase::UseCase;
};
