#pragma once

#include <QCoro/QCoroTask>

#include "core/widgets/form_parts.h"
#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/currency.h"

class CurrencyStore;
class QComboBox;
class QLabel;
class QPushButton;
class RecordListBody;
class CurrentContext;
class TextFieldWidget;

// The store's currencies with their rates, one list at every width; a row opens the form.
class CurrencyListScreen : public Screen {
    Q_OBJECT
public:
    explicit CurrencyListScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    void showCurrencies();
    void open(std::shared_ptr<Currency> currency);

    CurrencyStore& m_store;
    RecordTableModel<Currency>* m_model;
    RecordTableView* m_list;
    RecordListBody* m_body;
};

// Creates a currency (the store's record has no id) or edits one: name, code, symbol, rate and
// where the symbol stands, with a preview of an amount; deleting needs "delete_currency".
class CurrencyCUScreen : public Screen {
    Q_OBJECT
public:
    explicit CurrencyCUScreen(QWidget* parent = nullptr);

    // Writes the fields into the record, saves, and closes once it is saved.
    QCoro::Task<void> save();
    // Asks first; closes when the back end confirms the delete.
    QCoro::Task<void> handleDeleteCurrency();

protected:
    void retranslate() override;

private:
    bool isUpdate() const;
    // Writes the fields into the store's currency (a new one when there is none).
    void writeCurrency();
    void showPreview();

    CurrencyStore& m_store;
    CurrentContext& m_context;
    TextFieldWidget* m_name;
    TextFieldWidget* m_code;
    TextFieldWidget* m_symbol;
    TextFieldWidget* m_rate;
    QLabel* m_positionLabel;
    QComboBox* m_position;
    QLabel* m_preview;
    QPushButton* m_delete;
    QPushButton* m_save;
    FormParts::Writes m_writes;
};

// A rate as the currency screens write it: the shortest text that reads back as the same
// number, a whole number keeping ".0" (4100 -> "4100.0"); empty when there is none.
QString currencyRateText(const std::optional<double>& rate);
