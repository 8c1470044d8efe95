#include "core/http/query_string.h"

QByteArray encodeQueryComponent(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_'
            || byte == '~') {
            encoded.append(ch);
        } else if (byte == ' ') {
            encoded.append('+');
        } else {
            encoded.append('%');
            encoded.append(hex[byte >> 4]);
            encoded.append(hex[byte & 0x0F]);
        }
    }
    return encoded;
}

QByteArray encodeQuery(const QList<QueryItem>& items)
{
    QByteArray query;
    for (const QueryItem& item : items) {
        if (!query.isEmpty())
            query.append('&');
        query.append(encodeQueryComponent(item.key));
        if (item.value) {
            query.append('=');
            query.append(encodeQueryComponent(*item.value));
        }
    }
    return query;
}

QList<QueryItem> queryItemsFromJson(const Json& object)
{
    QList<QueryItem> items;
    if (!object.is_object())
        return items;
    for (const auto& [key, value] : object.items()) {
        QueryItem item {json::toQString(key), std::nullopt};
        if (!value.is_null())
            item.value = json::toQString(json::textForm(value));
        items.append(item);
    }
    return items;
}
