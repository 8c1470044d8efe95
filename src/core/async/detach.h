#pragma once

#include <exception>

#include <QString>

#include <QCoro/QCoroTask>

// Starts a task without waiting for it. A task's exception would otherwise vanish silently;
// here it is caught and logged, and never escapes.
void detach(QCoro::Task<void> task);

// A short text for a caught exception, for logs.
QString exceptionText(std::exception_ptr error);
