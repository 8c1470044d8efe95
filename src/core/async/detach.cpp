/*
 * Runs fire-and-forget tasks inside a wrapper coroutine that catches what they throw, logs it and
 * then hands it to one replaceable process-wide handler; exceptionText turns a caught exception
 * into a line of log text.
 */
#include "core/async/detach.h"

#include <QDebug>

namespace {

std::function<void(std::exception_ptr)>& detachedErrorHandler()
{
    // A function-local static exists before the first detach or setter call, whatever the order of
    // static initialisation.
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

QCoro::Task<void> runDetached(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        qWarning().noquote() << "background task failed:"
                             << exceptionText(std::current_exception());
        // An empty handler is skipped, so until one is set errors are only logged.
        if (const auto& handler = detachedErrorHandler())
            handler(std::current_exception());
    }
}

} // namespace

void detach(QCoro::Task<void> task)
{
    runDetached(std::move(task));
}

void setDetachedErrorHandler(std::function<void(std::exception_ptr)> handler)
{
    detachedErrorHandler() = std::move(handler);
}

QString exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
