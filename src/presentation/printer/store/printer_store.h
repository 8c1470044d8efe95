#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/usecases/printer_use_cases.h"
#include "presentation/printing/terminal_printers.h"

// What the printer store runs, by name.
struct PrinterUseCases {
    GetPrintersUseCase& getPrinters;
    GetPrintersFromApiUseCase& getPrintersFromApi;
    InsertPrinterUseCase& insert;
    UpdatePrinterUseCase& update;
    DeletePrinterUseCase& remove;
};

// The printers of this terminal (used for automatic receipts and labels), the back end's
// printers (offered as kitchen printers), and the printer the printer form creates or edits.
class PrinterStore : public QObject, public TerminalPrinters {
    Q_OBJECT
public:
    PrinterStore(PrinterUseCases useCases, std::unique_ptr<ErrorStore> errorStore,
        QObject* parent = nullptr);

    // Absent until the first load.
    const std::optional<PrinterList>& printers() const override { return m_printers; }
    const std::optional<PrinterList>& printersFromApi() const { return m_printersFromApi; }
    const std::shared_ptr<PrinterModel>& printer() const { return m_printer; }
    // "create" or "update": what the form's save does.
    const std::optional<QString>& printerActionType() const { return m_printerActionType; }
    // True while insert, update or delete runs; the loading overlay follows it.
    bool loading() const { return m_saving.loading(); }
    // The text of the latest failed insert, update or delete, for the printer screens' banner.
    ErrorStore& errorStore() { return *m_errorStore; }

    void setPrinter(std::shared_ptr<PrinterModel> printer);
    void setPrinterActionType(std::optional<QString> actionType);

    // Failures reach the caller and leave the list as it was.
    QCoro::Task<void> getPrinters() override;
    QCoro::Task<void> getPrintersFromApi();

    // Each acts on printer() (a fresh default printer when there is none), reloads the list
    // without waiting on success and yields the use case's number. A failure puts its text in
    // the error store and the outcome says failed. Update and remove of a printer that names
    // no record change nothing and yield 0.
    QCoro::Task<ActionOutcome<qint64>> insert();
    QCoro::Task<ActionOutcome<qint64>> update();
    QCoro::Task<ActionOutcome<qint64>> remove();

signals:
    void printersChanged();
    void printersFromApiChanged();
    void printerChanged();
    void printerActionTypeChanged();
    void loadingChanged();

private:
    template <class UseCase>
    QCoro::Task<ActionOutcome<qint64>> save(UseCase& useCase, bool needsTarget);

    PrinterUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_saving;
    // The lists' failures reach their callers only.
    StoreAction m_loading {nullptr};
    StoreAction m_loadingFromApi {nullptr};
    std::optional<PrinterList> m_printers;
    std::optional<PrinterList> m_printersFromApi;
    std::shared_ptr<PrinterModel> m_printer;
    std::optional<QString> m_printerActionType;
};
