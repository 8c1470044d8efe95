#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include "core/store/failure.h"

// The failures of one feature store, told one by one: every failure notifies, the same text
// twice in a row included, so a screen watching it shows one banner per failure.
class ErrorStore : public QObject {
    Q_OBJECT
public:
    explicit ErrorStore(QObject* parent = nullptr) : QObject(parent) { }

    // The newest failure's text, ready to show; empty before the first.
    QString errorMessage() const { return m_latest ? m_latest->text : QString(); }
    const std::optional<Failure>& latest() const { return m_latest; }

    void report(const Failure& failure);
    // A text made on this terminal, already the sentence to show; an empty one tells nothing.
    void setErrorMessage(const QString& text);

    QString toString() const;

signals:
    void failed(const Failure& failure);

private:
    std::optional<Failure> m_latest;
};
