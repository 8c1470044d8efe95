#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/form_parts.h"
#include "core/widgets/screen.h"

class CategoryStore;
class PrinterStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class CurrentContext;
class TextFieldWidget;

// Creates or edits a category (the category store's record; the action type "update" edits,
// anything else creates): name, description, whether the sale screen shows it and, in
// restaurants, the kitchen printer that prints its products' lines.
class CategoryCUScreen : public Screen {
    Q_OBJECT
public:
    explicit CategoryCUScreen(QWidget* parent = nullptr);

    // Validates, writes the fields into the record, saves, and closes once it is saved.
    QCoro::Task<void> save();
    // Asks first; closes when the back end confirms the delete.
    QCoro::Task<void> handleDeleteCategory();

protected:
    void retranslate() override;

private:
    bool isUpdate() const;
    // Writes the fields into the store's category (a new one when there is none).
    void writeCategory();
    // The printer choice is offered in restaurants once the back end has named its printers.
    void showPrinters();

    CategoryStore& m_store;
    CurrentContext& m_context;
    PrinterStore& m_printerStore;
    TextFieldWidget* m_name;
    TextFieldWidget* m_description;
    QLabel* m_printerLabel;
    QComboBox* m_printer;
    QCheckBox* m_displaysOnPos;
    QPushButton* m_delete;
    QPushButton* m_save;
    std::optional<qint64> m_printerId;
    FormParts::Writes m_writes;
};
