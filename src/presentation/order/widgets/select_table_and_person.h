#pragma once

#include <optional>

#include "core/widgets/confirm_dialog.h"

class QGridLayout;
class QLineEdit;
class QScrollArea;
class SaleStore;
class TableStore;

// The table and the number of guests of a restaurant order, picked before it is saved; many
// tables scroll, so "confirm" stays on screen. The tables follow the table store's tables for sale
// while the dialog is open (tables that arrive late appear; the choice stays). Confirm writes both
// into the sale; a count that is not a whole number is 0. "close" changes nothing.
class SelectTableAndPerson : public ConfirmDialog {
    Q_OBJECT
public:
    SelectTableAndPerson(SaleStore& sale, TableStore& tables, QWidget* parent);

    // Writes the choice into the sale in progress (what confirm does before the save runs).
    void apply();

private:
    void showTables();
    void showPersonButtons();
    void choosePersons(int count);

    SaleStore& m_sale;
    TableStore& m_tableStore;
    std::optional<qint64> m_tableId;
    QScrollArea* m_tableArea;
    QWidget* m_tableHost;
    QGridLayout* m_tables;
    QWidget* m_personHost;
    QLineEdit* m_persons;
};
