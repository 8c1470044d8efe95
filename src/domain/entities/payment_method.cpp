/*
 * Reads and writes a payment method's id and title under the keys "id" and "title".
 */
#include "domain/entities/payment_method.h"

PaymentMethod PaymentMethod::fromJson(const Json& j)
{
    return {json::readInt(j, "id"), json::readText(j, "title")};
}

Json PaymentMethod::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["title"] = json::write(title);
    return j;
}
