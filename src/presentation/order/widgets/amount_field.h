#pragma once

class QLineEdit;

// A field for an amount typed at the till: a number field (FormParts::numberField) that takes
// no more digits than an amount may have (amountDigits; a text set by the program stands
// whole), and a click selects the whole text so that the next keys replace it.
void makeAmountField(QLineEdit* field);

// The most digits typing may give an amount: before the decimal point, those of the largest
// number a field takes; after it, cents.
inline constexpr int amountWholeDigits = 12;
inline constexpr int amountCentDigits = 2;

// A click selects the whole text of the field, and a whole text selected stays the one the
// next key replaces even where the window system took the selection away meanwhile.
void selectAllOnClick(QLineEdit* field);
