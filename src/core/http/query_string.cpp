/*
 * Builds and masks query strings. encodeQuery joins items encoded by encodeQueryComponent, and
 * queryItemsFromJson produces such items from a JSON object. addressWithMaskedQuery rewrites one
 * address's query values. withMaskedAddresses applies that first to the address asked and then to
 * every address with a query found in free text.
 */
#include "core/http/query_string.h"

#include <QRegularExpression>
#include <QStringList>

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
            // Every other byte becomes two uppercase hex digits: é (UTF-8 C3 A9) gives %C3%A9, and
            // a literal plus gives %2B, so it cannot be read back as a blank.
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
        // An absent value writes the key bare, while an empty value still writes key=.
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

QString addressWithMaskedQuery(const QUrl& url)
{
    if (!url.hasQuery())
        return url.toString(QUrl::FullyEncoded);
    QStringList items = url.query(QUrl::FullyEncoded).split(u'&');
    for (QString& item : items) {
        const qsizetype equals = item.indexOf(u'=');
        // Only a non-empty value is masked: a=&b=2&flag gives a=&b=******&flag.
        if (equals >= 0 && equals + 1 < item.size())
            item = item.left(equals + 1) + QLatin1String(maskedQueryValue);
    }
    // The fragment is dropped along with the original query, which is then put back masked after a
    // question mark.
    return url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery | QUrl::RemoveFragment) + u'?'
        + items.join(u'&');
}

QString withMaskedAddresses(const QString& input, const QUrl& asked)
{
    QString text = input;
    if (asked.hasQuery()) {
        // Decoded, a search's text may hold blanks: the address asked is found whole first.
        const QString shown = addressWithMaskedQuery(asked);
        // Replacing every form here lets the pattern below meet the already masked address, and
        // masking it again leaves it unchanged.
        for (const QString& form :
            {asked.toString(), asked.toDisplayString(), asked.toString(QUrl::FullyEncoded)})
            text.replace(form, shown);
    }
    // Any other address runs from its scheme to the next blank; a query is what makes it
    // private.
    static const QRegularExpression address(
        QStringLiteral(R"re([A-Za-z][A-Za-z0-9+.-]*://\S*\?\S*)re"));
    QString masked;
    qsizetype done = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        masked += QStringView(text).sliced(done, match.capturedStart() - done);
        masked += addressWithMaskedQuery(QUrl(match.captured(), QUrl::TolerantMode));
        done = match.capturedEnd();
    }
    // With no match the text is returned as it stands, without building a copy.
    if (done == 0)
        return text;
    masked += QStringView(text).sliced(done);
    return masked;
}
