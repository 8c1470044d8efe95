/*
 * Keeps the newest failure that has text and emits failed for each one, repeats included; empty
 * texts change nothing.
 */
#include "core/store/error_store.h"

void ErrorStore::report(const Failure& failure)
{
    if (failure.text.isEmpty())
        return;
    m_latest = failure;
    emit failed(failure);
}

void ErrorStore::setErrorMessage(const QString& text)
{
    report(Failure::local(text));
}

QString ErrorStore::toString() const
{
    return QStringLiteral("errorMessage: ") + errorMessage();
}
