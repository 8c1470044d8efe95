#pragma once

// Query strings as the back end expects them: every key sent, a key without value sent bare
// (no "="), texts encoded as query components.

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include "core/json/json.h"

struct QueryItem {
    QString key;
    std::optional<QString> value; // absent: the bare key

    bool operator==(const QueryItem&) const = default;
};

// UTF-8 with every byte outside A-Z a-z 0-9 - . _ ~ percent-encoded, a blank as "+".
QByteArray encodeQueryComponent(const QString& text);

// "k=v&bare&k2=v2", in the given order.
QByteArray encodeQuery(const QList<QueryItem>& items);

// The members of a JSON object as query items, in order: null gives the bare key, booleans
// "true"/"false", numbers their decimal text, texts themselves.
QList<QueryItem> queryItemsFromJson(const Json& object);

// What stands for a masked value.
inline constexpr const char* maskedQueryValue = "******";

// The address with the value of every query item masked ("search=******&page=******"): a
// search's text is customer data. The names stay, an empty value stays empty.
QString addressWithMaskedQuery(const QUrl& url);

// The text (the network's own text of a failure, which repeats the address asked) with the
// address asked, in any of its written forms, and every other address in it shown as
// addressWithMaskedQuery shows it.
QString withMaskedAddresses(const QString& text, const QUrl& asked = {});
