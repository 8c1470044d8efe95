/*
 * Each class instantiates UseCase with TableRepository, its result, its parameter and the
 * operation's member pointer, and inherits the constructors unchanged.
 */
#pragma once

// Tables. Each use case hands its argument to one TableRepository operation.

#include "core/usecase/use_case.h"
#include "domain/entities/table_model.h"
#include "domain/repositories/table_repository.h"

template <class Result, class Params, auto Op>
using TableUseCase = UseCase<TableRepository, Result, Params, Op>;

class GetTablesUseCase final
    : public TableUseCase<TablesResponse, GetTablesParams, &TableRepository::getTables> {
public:
    using UseCase::UseCase;
};

// Gives the same TablesResponse type as GetTablesUseCase but takes no GetTablesParams.
class GetTablesLocalUseCase final
    : public TableUseCase<TablesResponse, void, &TableRepository::getTablesLocal> {
public:
    using UseCase::UseCase;
};

class InsertTableUseCase final
    : public TableUseCase<TableModel, TableModel, &TableRepository::insert> {
public:
    using UseCase::UseCase;
};

class UpdateTableUseCase final
    : public TableUseCase<TableModel, TableModel, &TableRepository::update> {
public:
    using UseCase::UseCase;
};

class DeleteTableUseCase final : public TableUseCase<bool, TableModel, &TableRepository::remove> {
public:
    using UseCase::UseCase;
};
