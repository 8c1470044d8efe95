#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "core/json/json.h"

// One answer of the back end as the client hands it on.
struct ApiResponse {
    int statusCode = 0;
    QString statusMessage;
    // Header names and values as received; repeated headers arrive joined by ", ".
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // A body with a JSON content type is decoded; any other body (or JSON text that does not
    // parse) is kept as a JSON string holding the text. An empty body is null.
    Json body;
    QByteArray method;
    QUrl url;
    // For a request with a listedMember holding a list: that list's elements, which `body` holds
    // as an empty list (a long page is read without building it whole first).
    std::optional<json::ListElements> listed = std::nullopt;

    // The body as text: a string as itself, null as the empty text, anything else as JSON.
    QString bodyText() const;

    // How a received body becomes `body` (see above).
    static Json decodeBody(const QByteArray& bytes, const QByteArray& contentType);
    // As decodeBody, leaving the elements of the list under `listedMember` in `listed`.
    static Json decodeBody(const QByteArray& bytes, const QByteArray& contentType,
        std::string_view listedMember, std::optional<json::ListElements>& listed);
};
