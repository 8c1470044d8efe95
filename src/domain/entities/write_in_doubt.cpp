/*
 * Converts write-in-doubt records to and from the JSON kept in the local database. The kind is
 * stored as the word "sale" or "payment" and mapped back to the enum on reading. The user name and
 * set-aside note are written only when they have a value.
 */
#include "domain/entities/write_in_doubt.h"

namespace {

const char* const saleLetters = "sale";
const char* const paymentLetters = "payment";

// The match is exact and case-sensitive. Example: "sale" gives Kind::sale, while "Sale", any other
// word or no value gives no kind.
std::optional<WriteInDoubt::Kind> writeKindOf(const std::optional<QString>& letters)
{
    if (letters == QLatin1String(saleLetters))
        return WriteInDoubt::Kind::sale;
    if (letters == QLatin1String(paymentLetters))
        return WriteInDoubt::Kind::payment;
    return std::nullopt;
}

std::optional<QString> writeKindLetters(const std::optional<WriteInDoubt::Kind>& kind)
{
    if (!kind)
        return std::nullopt;
    // The enum has only two values, so any kind other than sale is written as "payment".
    return QString::fromLatin1(*kind == WriteInDoubt::Kind::sale ? saleLetters : paymentLetters);
}

} // namespace

WriteInDoubt WriteInDoubt::fromJson(const Json& j)
{
    WriteInDoubt w;
    w.uuid = json::readText(j, "uuid");
    // The kind is read as text first, then mapped, so an unknown word does not fail the read; the
    // record just has no kind.
    w.kind = writeKindOf(json::readText(j, "kind"));
    w.userId = json::readInt(j, "user_id");
    w.userName = json::readText(j, "user_name");
    w.storeId = json::readInt(j, "store_id");
    w.order = json::readShared<Order>(j, "order");
    w.payment = json::readShared<Payment>(j, "payment");
    w.receivedBefore = json::readNumber(j, "received_before");
    w.notFound = json::readBool(j, "not_found");
    w.setAsideAt = json::readText(j, "set_aside_at");
    return w;
}

Json WriteInDoubt::toJson() const
{
    Json j = Json::object();
    j["uuid"] = json::write(uuid);
    j["kind"] = json::write(writeKindLetters(kind));
    j["user_id"] = json::write(userId);
    // Unlike the ids, the name is left out entirely when absent.
    if (userName)
        j["user_name"] = json::write(userName);
    j["store_id"] = json::write(storeId);
    json::writeWhenSet(j, "order", order);
    json::writeWhenSet(j, "payment", payment);
    j["received_before"] = json::write(receivedBefore);
    j["not_found"] = json::write(notFound);
    // Only damaged records carry this note, so other records are written without the key.
    if (setAsideAt)
        j["set_aside_at"] = json::write(setAsideAt);
    return j;
}
