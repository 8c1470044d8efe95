#pragma once

// The number forms shared by every screen, record and report, in English (United States)
// conventions whatever the interface language. utils/helpers.h adds the amount, date and
// conversion forms.

#include <optional>

#include <QString>

namespace helpers {

// "#,##0.##": grouped integer digits, at most two fraction digits without trailing zeros.
// An absent amount counts as 0.
QString formatNumber(std::optional<double> amount);
// "##0.##": as formatNumber without grouping; an absent number gives the empty text.
QString formatNumberWithoutComma(std::optional<double> number);
// The shortest decimal text that reads back as the same double, for a field that edits it; a
// whole number keeps ".0". An absent number gives the empty text.
QString plainDouble(std::optional<double> number);
// An amount to the cent as every amount is shown: rounded half away from zero on its decimal
// value (4.675 gives 4.68, whatever its binary form). Money settles at the cent: paid, receivable
// and change compare these, and an order rounds every amount it computes with it.
double roundToCents(double amount);

} // namespace helpers
