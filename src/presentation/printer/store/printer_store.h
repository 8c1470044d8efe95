#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "domain/usecases/printer_use_cases.h"

// The printers of this terminal (used for automatic receipts and labels), the back end's
// printers (offered as kitchen printers), and the printer the printer form creates or edits.
class PrinterStore : public QObject {
    Q_OBJECT
public:
    PrinterStore(GetPrintersUseCase& getPrinters, GetPrintersFromApiUseCase& getPrintersFromApi,
        InsertPrinterUseCase& insertPrinter, UpdatePrinterUseCase& updatePrinter,
        DeletePrinterUseCase& deletePrinter, std::unique_ptr<ErrorStore> errorStore,
        QObject* parent = nullptr);

    // Absent until the first load.
    const std::optional<PrinterList>& printers() const { return m_printers; }
    const std::optional<PrinterList>& printersFromApi() const { return m_printersFromApi; }
    const std::shared_ptr<PrinterModel>& printer() const { return m_printer; }
    // "create" or "update": what the form's save does.
    const std::optional<QString>& printerActionType() const { return m_printerActionType; }
    // True while insert, update or delete runs; the loading overlay follows it.
    bool loading() const { return m_loading; }
    // The text of the latest failed insert, update or delete, for the printer screens' banner.
    ErrorStore& errorStore() { return *m_errorStore; }

    void setPrinter(std::shared_ptr<PrinterModel> printer);
    void setPrinterActionType(std::optional<QString> actionType);

    // Failures reach the caller and leave the list as it was.
    QCoro::Task<void> getPrinters();
    QCoro::Task<void> getPrintersFromApi();

    // Each acts on printer() (a fresh default printer when there is none), reloads the list
    // without waiting on success and yields the use case's number. A failure puts its text in
    // the error store and yields nothing instead.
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
    template <class UseCase>
    QCoro::Task<std::optional<qint64>> run(UseCase& useCase, bool needsTarget);
    void setLoading(bool loading);

    GetPrintersUseCase& m_getPrinters;
    GetPrintersFromApiUseCase& m_getPrintersFromApi;
    InsertPrinterUseCase& m_insertPrinter;
    UpdatePrinterUseCase& m_updatePrinter;
    DeletePrinterUseCase& m_deletePrinter;
    std::unique_ptr<ErrorStore> m_errorStore;
    std::optional<PrinterList> m_printers;
    std::optional<PrinterList> m_printersFromApi;
    std::shared_ptr<PrinterModel> m_printer;
    std::optional<QString> m_printerActionType;
    bool m_loading = false;
};
