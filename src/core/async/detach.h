#pragma once

// House rules for coroutines, forced by GCC 12 (the compiler of the supported platform):
// - Build every argument of an awaited call whose type has a destructor (QString, Json, lists,
//   records) in a named local first: a temporary made in a `?:` branch of a co_await
//   expression, or in an expression holding two co_awaits, is destroyed twice. Named locals,
//   std::move of them and values without a destructor are safe.
// - One co_await per full expression; `co_return co_await f(local);` is fine.
// - Never co_await straight inside an if condition: `if (co_await f())` crashes when f
//   suspends. Await into a named local and test that.
// - Fire-and-forget only through detach() below.

#include <exception>
#include <functional>

#include <QString>

#include <QCoro/QCoroTask>

// Starts a task without waiting for it. A task's exception would otherwise vanish silently;
// here it is caught and logged, and never escapes.
void detach(QCoro::Task<void> task);

// detach() for a task with a result: the result is dropped, an exception is logged as for any
// detached task.
template <class T> void detach(QCoro::Task<T> task)
{
    detach([](QCoro::Task<T> running) -> QCoro::Task<void> { co_await std::move(running); }(
                                          std::move(task)));
}

// Receives the errors that detached tasks end with, after they are logged: the crash-report
// client installs itself here. An empty handler removes it.
void setDetachedErrorHandler(std::function<void(std::exception_ptr)> handler);

// A short text for a caught exception, for logs.
QString exceptionText(std::exception_ptr error);
