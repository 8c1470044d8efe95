#pragma once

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

    // The body as text: a string as itself, null as the empty text, anything else as JSON.
    QString bodyText() const;

    // How a received body becomes `body` (see above).
    static Json decodeBody(const QByteArray& bytes, const QByteArray& contentType);
};
