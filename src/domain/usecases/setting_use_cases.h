#pragma once

// Settings of this device. Each use case hands its argument to one SettingRepository operation.

#include "core/usecase/use_case.h"
#include "domain/entities/printer_model.h"
#include "domain/repositories/setting_repository.h"

template <class Result, class Params, auto Op>
using SettingUseCase = UseCase<SettingRepository, Result, Params, Op>;

class SavePrinterUseCase final
    : public SettingUseCase<bool, std::shared_ptr<PrinterModel>, &SettingRepository::savePrinter> {
public:
    using UseCase::UseCase;
};

class GetPrinterUseCase final
    : public SettingUseCase<std::shared_ptr<PrinterModel>, void, &SettingRepository::getPrinter> {
public:
    using UseCase::UseCase;
};
