#pragma once

// Fixed number and date forms shared by every screen, record and report, in one include: the
// numbers and dates themselves are core's (core/format/), the amount with its currency the
// currency record's. All forms use English (United States) conventions whatever the interface
// language.

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/format/dates.h"
#include "core/format/numbers.h"
#include "domain/entities/currency.h"

namespace helpers {

// Lenient conversions from a value's text form; never fail (0 when the text does not parse).
qint64 convertToInteger(const std::optional<QString>& text);
double convertToDouble(const std::optional<QString>& text);

// A product's or variant's price as getAmountWithCurrency shows it, or the translated "Price
// unknown" when it has none: a product without a price cannot be sold, and "$0" would say it
// is free.
QString getPriceWithCurrency(std::optional<double> price, const Currency* currency);

} // namespace helpers
