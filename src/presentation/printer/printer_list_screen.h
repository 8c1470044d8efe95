#pragma once

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/printer_model.h"

class PrinterStore;
class RecordListBody;

// This terminal's printers: one row each (name, address, type); a row opens the printer form
// to edit it, the add button opens it for a new printer. The list follows the printer store,
// which the form reloads after each change.
class PrinterListScreen : public Screen {
    Q_OBJECT
public:
    explicit PrinterListScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPrinters();
    void openForm(std::shared_ptr<PrinterModel> printer, const QString& actionType);

    PrinterStore& m_store;
    RecordTableModel<PrinterModel>* m_model;
    RecordTableView* m_list;
    RecordListBody* m_body;
};
