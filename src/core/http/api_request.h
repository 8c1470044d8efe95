#pragma once

#include <string_view>
#include <variant>

#include <QByteArray>
#include <QUrl>

#include "core/http/http_headers.h"
#include "core/http/multipart_form.h"
#include "core/json/json.h"

// No body, a JSON body, or a multipart form.
using ApiBody = std::variant<std::monostate, Json, MultipartForm>;

// One request as the interceptors see it, before it goes on the wire.
struct ApiRequest {
    QByteArray method;
    // The absolute address with its encoded query.
    QUrl url;
    HttpHeaders headers;
    ApiBody body;
    // A list member of a successful answer's top-level object that the caller reads element by
    // element (a page's "data"): see ApiResponse::listed. Empty: the body is built whole.
    std::string_view listedMember = {};
};
