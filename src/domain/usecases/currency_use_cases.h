/*
 * Defines one final class per currency operation. Each is a UseCase bound at compile time to a
 * CurrencyRepository member pointer, with no code of its own beyond the inherited constructors.
 */
#pragma once

// Currencies. Each use case hands its argument to one CurrencyRepository operation.

#include "core/usecase/use_case.h"
#include "domain/repositories/currency_repository.h"

// Fixes the repository type; the classes supply the result, the parameter and the member.
template <class Result, class Params, auto Op>
using CurrencyUseCase = UseCase<CurrencyRepository, Result, Params, Op>;

// Params is void, since getCurrencies takes no argument.
class GetCurrenciesUseCase final
    : public CurrencyUseCase<CurrenciesResponse, void, &CurrencyRepository::getCurrencies> {
public:
    using UseCase::UseCase;
};

class InsertCurrencyUseCase final
    : public CurrencyUseCase<Currency, Currency, &CurrencyRepository::insert> {
public:
    using UseCase::UseCase;
};

class UpdateCurrencyUseCase final
    : public CurrencyUseCase<Currency, Currency, &CurrencyRepository::update> {
public:
    using UseCase::UseCase;
};

// Answers the repository's bool rather than the currency.
class DeleteCurrencyUseCase final
    : public CurrencyUseCase<bool, Currency, &CurrencyRepository::remove> {
public:
    using UseCase::UseCase;
};
