/*
 * Defines one final class per product or stock operation. Each is a UseCase bound at compile time
 * to a ProductRepository member pointer with its result and parameter types. Remote and local
 * lists, lookups by id and barcode, the push of changed products, the full resync and stock work
 * are separate classes sharing that one repository. The classes add only the inherited
 * constructors.
 */
#pragma once

// Products and stock. Each use case hands its argument to one ProductRepository operation.

#include "core/usecase/use_case.h"
#include "domain/repositories/product_repository.h"

// Fixes the repository type for every class below.
template <class Result, class Params, auto Op>
using ProductUseCase = UseCase<ProductRepository, Result, Params, Op>;

class GetProductsUseCase final
    : public ProductUseCase<ProductsResponse, GetProductsParams, &ProductRepository::getProducts> {
public:
    using UseCase::UseCase;
};

class GetProductsLocalUseCase final : public ProductUseCase<ProductsResponse, GetProductsParams,
                                          &ProductRepository::getProductsLocal> {
public:
    using UseCase::UseCase;
};

// The parameter is the bare qint64 id rather than a params struct.
class FindProductByIdUseCase final
    : public ProductUseCase<Product, qint64, &ProductRepository::findProductById> {
public:
    using UseCase::UseCase;
};

// This class and the next both take a barcode string and answer a Product; only the bound member
// differs.
class FindProductByBarcodeUseCase final
    : public ProductUseCase<Product, QString, &ProductRepository::findProductByBarcode> {
public:
    using UseCase::UseCase;
};

class GetGlobalProductByBarcodeUseCase final
    : public ProductUseCase<Product, QString, &ProductRepository::getGlobalProductByBarcode> {
public:
    using UseCase::UseCase;
};

class InsertProductUseCase final
    : public ProductUseCase<Product, Product, &ProductRepository::insert> {
public:
    using UseCase::UseCase;
};

class UpdateProductUseCase final
    : public ProductUseCase<Product, Product, &ProductRepository::update> {
public:
    using UseCase::UseCase;
};

// Takes and answers a whole Product, like update, but binds updateIngredient.
class UpdateProductIngredientUseCase final
    : public ProductUseCase<Product, Product, &ProductRepository::updateIngredient> {
public:
    using UseCase::UseCase;
};

class DeleteProductUseCase final
    : public ProductUseCase<bool, Product, &ProductRepository::remove> {
public:
    using UseCase::UseCase;
};

// Params is void: the push of changed products takes no argument.
class SendTempProductsUseCase final
    : public ProductUseCase<SendTempProductsResponse, void, &ProductRepository::sendTempProducts> {
public:
    using UseCase::UseCase;
};

// Also void-parameter, but answers a ProductsResponse.
class SyncProductsUseCase final
    : public ProductUseCase<ProductsResponse, void, &ProductRepository::syncProducts> {
public:
    using UseCase::UseCase;
};

// Stock listing lives on ProductRepository; takes GetStocksParams.
class GetStocksUseCase final
    : public ProductUseCase<StocksResponse, GetStocksParams, &ProductRepository::getStocks> {
public:
    using UseCase::UseCase;
};

// Answers only a bool for the adjustment.
class StockAdjustmentUseCase final
    : public ProductUseCase<bool, StockAdjustmentParams, &ProductRepository::stockAdjustment> {
public:
    using UseCase::UseCase;
};
