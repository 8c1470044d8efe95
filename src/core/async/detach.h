#pragma once

#include <exception>
#include <functional>

#include <QString>

#include <QCoro/QCoroTask>

// Starts a task without waiting for it. A task's exception would otherwise vanish silently;
// here it is caught and logged, and never escapes.
void detach(QCoro::Task<void> task);

// Receives the errors that detached tasks end with, after they are logged: the crash-report
// client installs itself here. An empty handler removes it.
void setDetachedErrorHandler(std::function<void(std::exception_ptr)> handler);

// A short text for a caught exception, for logs.
QString exceptionText(std::exception_ptr error);
