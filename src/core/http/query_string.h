#pragma once

// Query strings as the back end expects them: every key sent, a key without value sent bare
// (no "="), texts encoded as query components.

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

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
