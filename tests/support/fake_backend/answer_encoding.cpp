// JSON answers compressed the way a production web server compresses them on the fly.
//
// httplib would compress every JSON answer itself at brotli's slowest, densest level, which
// costs the server ~50 ms for a page of 100 records and made long downloads wait for the fake
// back end. The answer is compressed here instead at the level web servers use for dynamic
// content; the client's decompression is the same work either way.

#include "support/fake_backend/routing.h"

#include <brotli/encode.h>

#include <QByteArray>
#include <QList>

namespace test {

namespace {

// The on-the-fly level of common web servers: a few times faster than the densest level for
// a few per cent more bytes.
constexpr int brotliQuality = 5;

// httplib compresses only the content types it knows by their exact text, so an answer
// already compressed here names its character set to be sent as it is.
const char* const compressedJsonType = "application/json; charset=utf-8";

// Whether "br" is among the accepted codings. Its weight is not read, as httplib does not read
// it either: what is not compressed here, httplib would compress.
bool acceptsBrotli(const httplib::Request& req)
{
    const QByteArray accepted = QByteArray::fromStdString(req.get_header_value("Accept-Encoding"));
    for (const QByteArray& entry : accepted.split(',')) {
        if (entry.split(';').first().trimmed().toLower() == "br")
            return true;
    }
    return false;
}

std::optional<std::string> brotli(const std::string& body)
{
    std::string out(BrotliEncoderMaxCompressedSize(body.size()), '\0');
    size_t size = out.size();
    if (!BrotliEncoderCompress(brotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, body.size(),
            reinterpret_cast<const uint8_t*>(body.data()), &size,
            reinterpret_cast<uint8_t*>(out.data())))
        return std::nullopt;
    out.resize(size);
    return out;
}

} // namespace

void compressJsonAnswer(const httplib::Request& req, httplib::Response& res)
{
    if (res.body.empty() || res.get_header_value("Content-Type") != "application/json"
        || !acceptsBrotli(req))
        return;
    std::optional<std::string> compressed = brotli(res.body);
    if (!compressed)
        return;
    res.body = std::move(*compressed);
    res.set_header("Content-Encoding", "br");
    // set_header adds a value beside an existing one: the content type is replaced.
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", compressedJsonType);
}

} // namespace test
