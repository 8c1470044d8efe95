/*
 * Lenient text-to-number conversions and the price text with its fallback, built on core's parsing
 * and translation.
 */
#include "utils/helpers.h"

#include "core/i18n/app_localizations.h"
#include "core/json/json.h"

namespace helpers {

qint64 convertToInteger(const std::optional<QString>& text)
{
    // An absent text parses as "0", and text that does not parse also gives 0.
    return json::parseWholeNumber(json::toStd(text.value_or(QStringLiteral("0")))).value_or(0);
}

double convertToDouble(const std::optional<QString>& text)
{
    return json::parseDecimal(json::toStd(text.value_or(QStringLiteral("0")))).value_or(0.0);
}

QString getPriceWithCurrency(std::optional<double> price, const Currency* currency)
{
    return price ? getAmountWithCurrency(price, currency) : translate("price_not_known");
}

} // namespace helpers
