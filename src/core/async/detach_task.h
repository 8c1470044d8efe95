#pragma once

#include "core/async/detach.h"

// detach() for a task with a result: the result is dropped, an exception is logged as for any
// detached task.
template <class T> void detach(QCoro::Task<T> task)
{
    detach([](QCoro::Task<T> running) -> QCoro::Task<void> {
        co_await std::move(running);
    }(std::move(task)));
}
