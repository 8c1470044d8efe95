#pragma once

// Small pieces shared by the repositories.

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/async/detach.h"

namespace repository {

// Runs a task to its end and forgets its value: the shape of a local write that an operation
// starts without waiting for it.
template <class T> QCoro::Task<void> discardResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Starts a local write and leaves it running; a failure of it is logged, not reported.
template <class T> void startWrite(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>)
        detach(std::move(task));
    else
        detach(discardResult(std::move(task)));
}

template <class T> std::vector<std::shared_ptr<T>> shareAll(std::vector<T> records)
{
    std::vector<std::shared_ptr<T>> shared;
    shared.reserve(records.size());
    for (T& record : records)
        shared.push_back(std::make_shared<T>(std::move(record)));
    return shared;
}

} // namespace repository
