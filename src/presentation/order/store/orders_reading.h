#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "domain/params/list_params.h"
#include "domain/usecases/order_use_cases.h"
#include "presentation/order/store/write_verdict.h"

// Reads the orders `query` names, page after page (at most `maxPages`), looking for the
// order of `sought`: it stops at the page that lists that order, at the last page the answers
// name, at a page that ends the list early, or at a page that cannot be read (`unreadable`).
// A failure to reach the back end is thrown as it came.
QCoro::Task<OrdersReading> readOrders(
    GetOrdersUseCase& getOrders, GetOrdersParams query, SentWrite sought, qint64 maxPages);
