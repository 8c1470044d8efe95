#pragma once

#include <optional>

#include "core/json/json.h"
#include "domain/entities/pagination.h"

struct Currency {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> symbol;
    std::optional<double> rate;
    std::optional<QString> position; // "before" or "after"
    std::optional<QString> createdAt;

    // A currency made on the terminal: every field absent but the position, "before".
    static Currency makeNew();
    static Currency fromJson(const Json& j);
    Json toJson() const;
};

using CurrenciesResponse = DataResponse<Currency>;

namespace helpers {

// The amount in formatNumber form with the currency's symbol before it, or after it when the
// currency's position is "after"; never a blank between them. A negative amount's minus leads:
// "-$5", "-5R".
QString getAmountWithCurrency(std::optional<double> amount, const Currency* currency);

} // namespace helpers

// An amount of the primary currency shown in the secondary one:
// amount / primary rate * secondary rate, a missing rate counting as 1.
double convertCurrency(double amount, const Currency* primary, const Currency* secondary);

// One language the interface offers.
struct Language {
    QString countryCode;
    QString languageCode;
    QString name;
};
