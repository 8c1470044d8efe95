#pragma once

class QLineEdit;

// A field for an amount or a quantity typed at the till: only digits and "." get in, and a
// click selects the whole text so that the next keys replace it.
void makeAmountField(QLineEdit* field);

// A click selects the whole text of the field.
void selectAllOnClick(QLineEdit* field);
