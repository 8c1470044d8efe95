#pragma once

#include <QCoro/QCoroTask>

#include "core/store/store_action.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/screen.h"

class PrinterDevicePicker;
class PrinterStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TextFieldWidget;

// Creates or edits one of this terminal's printers (the printer store's printer; its action
// type "update" edits, anything else creates): name, paper, the device (a USB printer found
// on this machine, or a network printer's address and port), a test ticket, and whether
// receipts print on it without asking. Saving stores the chosen device under the form's name.
class PrinterCUScreen : public Screen {
    Q_OBJECT
public:
    explicit PrinterCUScreen(QWidget* parent = nullptr);

    // The app bar's save: nothing without a chosen device; closes once the printer is stored.
    QCoro::Task<void> save();
    // Asks first; closes once the printer is deleted.
    QCoro::Task<void> handleDeletePrinter();

protected:
    void retranslate() override;

private:
    bool isUpdate() const;
    void fillFromStore();
    // The write, then the list read again whatever the write's outcome; yields that outcome.
    QCoro::Task<ActionOutcome<qint64>> thenReload(QCoro::Task<ActionOutcome<qint64>> write);

    PrinterStore& m_store;
    TextFieldWidget* m_name;
    QLabel* m_paperLabel;
    QComboBox* m_paper;
    PrinterDevicePicker* m_picker;
    QLabel* m_autoLabel;
    QCheckBox* m_autoPrint;
    QPushButton* m_delete;
    QPushButton* m_save;
    FormParts::Writes m_writes;
};
