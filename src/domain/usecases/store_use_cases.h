/*
 * Every class here instantiates UseCase with StoreRepository, a result type, a parameter type and
 * the member pointer of the operation to run. None adds members beyond the inherited constructors,
 * so changing a result or parameter type here must match the signature of the repository operation
 * it names.
 */
#pragma once

// The store list, the selected store and the local records of a store. Each use case hands its
// argument to one StoreRepository operation.

#include "core/usecase/use_case.h"
#include "domain/repositories/store_repository.h"

// Binds the repository type once, so each class below gives only its result, parameter and
// operation; Op is a non-type template parameter, so the operation is fixed at compile time.
template <class Result, class Params, auto Op>
using StoreUseCase = UseCase<StoreRepository, Result, Params, Op>;

class GetStoresUseCase final
    : public StoreUseCase<StoresResponse, std::optional<bool>, &StoreRepository::getStores> {
public:
    using UseCase::UseCase;
};

class GetStoreUseCase final : public StoreUseCase<StoreModel, qint64, &StoreRepository::getStore> {
public:
    using UseCase::UseCase;
};

class GetLocalStoreUseCase final
    : public StoreUseCase<std::optional<StoreModel>, void, &StoreRepository::getLocalStore> {
public:
    using UseCase::UseCase;
};

// Takes the same optional store type that GetLocalStoreUseCase returns, so a value read there can
// be passed back unchanged.
class SaveLocalStoreUseCase final
    : public StoreUseCase<bool, std::optional<StoreModel>, &StoreRepository::saveLocalStore> {
public:
    using UseCase::UseCase;
};

class ForgetLocalStoreUseCase final
    : public StoreUseCase<bool, void, &StoreRepository::forgetLocalStore> {
public:
    using UseCase::UseCase;
};

class InsertStoreUseCase final
    : public StoreUseCase<StoreModel, StoreModel, &StoreRepository::insert> {
public:
    using UseCase::UseCase;
};

class UpdateStoreUseCase final
    : public StoreUseCase<StoreModel, StoreModel, &StoreRepository::update> {
public:
    using UseCase::UseCase;
};

class UpdateStoreSettingUseCase final
    : public StoreUseCase<bool, UpdateStoreSettingFormData, &StoreRepository::updateSetting> {
public:
    using UseCase::UseCase;
};

class DeleteStoreUseCase final : public StoreUseCase<bool, StoreModel, &StoreRepository::remove> {
public:
    using UseCase::UseCase;
};

class GetStoreRolesUseCase final
    : public StoreUseCase<StoreRolesResponse, void, &StoreRepository::getStoreRoles> {
public:
    using UseCase::UseCase;
};

class HasUnsyncDataUseCase final
    : public StoreUseCase<bool, void, &StoreRepository::hasUnsyncData> {
public:
    using UseCase::UseCase;
};

class ClearLocalDataUseCase final
    : public StoreUseCase<bool, void, &StoreRepository::clearLocalData> {
public:
    using UseCase::UseCase;
};

// Shares its UnsentRecords result type with SetAsideUnsentRecordsUseCase below, so both report
// records in one form.
class CountUnsentRecordsUseCase final
    : public StoreUseCase<UnsentRecords, void, &StoreRepository::countUnsentRecords> {
public:
    using UseCase::UseCase;
};

class SetAsideUnsentRecordsUseCase final
    : public StoreUseCase<UnsentRecords, void, &StoreRepository::setAsideUnsentRecords> {
public:
    using UseCase::UseCase;
};
