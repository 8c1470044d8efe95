/*
 * Defines one final class per order operation. Each is a UseCase bound at compile time to an
 * OrderRepository member pointer. The temp-order push and the writes-in-doubt calls are separate
 * classes, so the sale and recovery flows reach each repository member through its own use case.
 * The classes add only the inherited constructors.
 */
#pragma once

// Orders and payments. Each use case hands its argument to one OrderRepository operation.

#include "core/usecase/use_case.h"
#include "domain/repositories/order_repository.h"

// Fixes the repository type for every order use case.
template <class Result, class Params, auto Op>
using OrderUseCase = UseCase<OrderRepository, Result, Params, Op>;

class GetOrdersUseCase final
    : public OrderUseCase<OrdersResponse, GetOrdersParams, &OrderRepository::getOrders> {
public:
    using UseCase::UseCase;
};

// Answers a plain OrderList of shared pointers, not a response object, from the same params as
// getOrders.
class GetTempOrdersUseCase final
    : public OrderUseCase<OrderList, GetOrdersParams, &OrderRepository::getLocalTempOrders> {
public:
    using UseCase::UseCase;
};

class InsertOrderUseCase final : public OrderUseCase<Order, Order, &OrderRepository::insert> {
public:
    using UseCase::UseCase;
};

class DeleteOrderUseCase final : public OrderUseCase<bool, Order, &OrderRepository::remove> {
public:
    using UseCase::UseCase;
};

// Takes and answers a Payment.
class AddPaymentUseCase final
    : public OrderUseCase<Payment, Payment, &OrderRepository::addPayment> {
public:
    using UseCase::UseCase;
};

// The parameter is CookingUpdateFormData, yet the result is the whole Order.
class CookingUpdateUseCase final
    : public OrderUseCase<Order, CookingUpdateFormData, &OrderRepository::cookingUpdate> {
public:
    using UseCase::UseCase;
};

class SendTempOrdersUseCase final
    : public OrderUseCase<SendTempOrdersResponse, void, &OrderRepository::sendTempOrdersToApi> {
public:
    using UseCase::UseCase;
};

// Params is void; the answer is the WritesInDoubt list.
class GetWritesInDoubtUseCase final
    : public OrderUseCase<WritesInDoubt, void, &OrderRepository::getWritesInDoubt> {
public:
    using UseCase::UseCase;
};

// Takes the Payment itself, which carries its order, and answers a bool.
class KeepPaymentNotFoundUseCase final
    : public OrderUseCase<bool, Payment, &OrderRepository::keepPaymentNotFound> {
public:
    using UseCase::UseCase;
};

// The parameter is the uuid string of the kept write.
class ForgetWriteInDoubtUseCase final
    : public OrderUseCase<bool, QString, &OrderRepository::forgetWriteInDoubt> {
public:
    using UseCase::UseCase;
};
