#include "core/store/error_store.h"

ErrorStore::ErrorStore(QObject* parent) : QObject(parent)
{
    m_resetTimer.setSingleShot(true);
    m_resetTimer.setInterval(resetDelay);
    connect(&m_resetTimer, &QTimer::timeout, this, [this] { reset(); });
}

void ErrorStore::setErrorMessage(const QString& message)
{
    // A failure is told every time, even when the one before had the same text and the
    // message has not emptied itself yet: two failures are two banners.
    if (message.isEmpty() && m_errorMessage.isEmpty())
        return;
    m_errorMessage = message;
    m_resetTimer.start();
    emit errorMessageChanged(m_errorMessage);
}

void ErrorStore::reset(const QString&)
{
    setErrorMessage(QString());
}

QString ErrorStore::toString() const
{
    return QStringLiteral("errorMessage: ") + m_errorMessage;
}
