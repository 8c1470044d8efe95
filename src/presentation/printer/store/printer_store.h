#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "domain/repositories/printer_repository.h"

// The printers of this terminal (used for automatic receipts and labels), the back end's
// printers (offered as kitchen printers), and the printer the printer form creates or edits.
class PrinterStore : public QObject {
    Q_OBJECT
public:
    // Receives every failure of insert, update and delete; it turns the error into the text
    // the printer screens show.
    using ErrorReporter = std::function<void(std::exception_ptr)>;

    PrinterStore(
        PrinterRepository& repository, ErrorReporter reportError, QObject* parent = nullptr);

    // Absent until the first load.
    const std::optional<PrinterList>& printers() const { return m_printers; }
    const std::optional<PrinterList>& printersFromApi() const { return m_printersFromApi; }
    const std::shared_ptr<PrinterModel>& printer() const { return m_printer; }
    // "create" or "update": what the form's save does.
    const std::optional<QString>& printerActionType() const { return m_printerActionType; }
    // True while insert, update or delete runs; the loading overlay follows it.
    bool loading() const { return m_loading; }

    void setPrinter(std::shared_ptr<PrinterModel> printer);
    void setPrinterActionType(std::optional<QString> actionType);

    // Failures reach the caller and leave the list as it was.
    QCoro::Task<void> getPrinters();
    QCoro::Task<void> getPrintersFromApi();

    // Each acts on printer() (a fresh default printer when there is none), reloads the list
    // without waiting on success and yields the repository's number. A failure is reported and
    // yields nothing instead.
    QCoro::Task<std::optional<qint64>> insert();
    QCoro::Task<std::optional<qint64>> update();
    QCoro::Task<std::optional<qint64>> remove();

signals:
    void printersChanged();
    void printersFromApiChanged();
    void printerChanged();
    void printerActionTypeChanged();
    void loadingChanged();

private:
    using Operation = QCoro::Task<qint64> (PrinterRepository::*)(PrinterModel);
    QCoro::Task<std::optional<qint64>> run(Operation operation, bool needsTarget);
    void setLoading(bool loading);

    PrinterRepository& m_repository;
    ErrorReporter m_reportError;
    std::optional<PrinterList> m_printers;
    std::optional<PrinterList> m_printersFromApi;
    std::shared_ptr<PrinterModel> m_printer;
    std::optional<QString> m_printerActionType;
    bool m_loading = false;
};
