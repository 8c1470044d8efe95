/*
 * Builds currencies and converts them to and from JSON, converts amounts between two currencies by
 * their rates, and places a currency's symbol around a formatted amount.
 */
#include "domain/entities/currency.h"

#include "core/format/numbers.h"

Currency Currency::makeNew()
{
    Currency c;
    c.position = QStringLiteral("before");
    return c;
}

Currency Currency::fromJson(const Json& j)
{
    Currency c;
    c.id = json::readInt(j, "id");
    c.name = json::readText(j, "name");
    c.code = json::readText(j, "code");
    c.symbol = json::readText(j, "symbol");
    c.rate = json::readNumber(j, "rate");
    c.position = json::readText(j, "position");
    c.createdAt = json::readText(j, "created_at");
    return c;
}

Json Currency::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["code"] = json::write(code);
    j["symbol"] = json::write(symbol);
    j["rate"] = json::write(rate);
    j["position"] = json::write(position);
    j["created_at"] = json::write(createdAt);
    return j;
}

double convertCurrency(double amount, const Currency* primary, const Currency* secondary)
{
    // A null currency counts the same as a missing rate; for example, 10 with primary rate 2 and
    // secondary rate 3 gives 10 / 2 * 3 = 15.
    const double primaryRate = primary && primary->rate ? *primary->rate : 1.0;
    const double secondaryRate = secondary && secondary->rate ? *secondary->rate : 1.0;
    return amount / primaryRate * secondaryRate;
}

namespace helpers {

QString getAmountWithCurrency(std::optional<double> amount, const Currency* currency)
{
    QString number = formatNumber(amount);
    // A null currency or an absent symbol gives an empty symbol, so only the formatted number is
    // returned.
    const QString symbol = currency && currency->symbol ? *currency->symbol : QString();
    // Only the exact text "after" moves the symbol; an absent or any other position puts it
    // before.
    if (currency && currency->position == QStringLiteral("after"))
        return number + symbol;
    // The sign belongs to the whole amount: "-$5", never "$-5".
    if (number.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + symbol + number.mid(1);
    return symbol + number;
}

} // namespace helpers
