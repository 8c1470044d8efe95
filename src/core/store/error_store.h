#pragma once

#include <chrono>

#include <QObject>
#include <QString>
#include <QTimer>

// The latest failure text of one feature store. Every failure notifies, the same text twice in
// a row included, so a screen observing it shows one banner per failure; the text empties
// itself 200 ms after each change.
class ErrorStore : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds resetDelay {200};

    explicit ErrorStore(QObject* parent = nullptr);

    const QString& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString& message);
    // Empties the message; the argument is not used.
    void reset(const QString& value = {});

    QString toString() const;

signals:
    void errorMessageChanged(const QString& message);

private:
    QString m_errorMessage;
    QTimer m_resetTimer;
};
