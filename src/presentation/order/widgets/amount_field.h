#pragma once

class QLineEdit;

// A field for an amount typed at the till: a number field (FormParts::numberField), and a
// click selects the whole text so that the next keys replace it.
void makeAmountField(QLineEdit* field);

// A click selects the whole text of the field, and a whole text selected stays the one the
// next key replaces even where the window system took the selection away meanwhile.
void selectAllOnClick(QLineEdit* field);
