#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QString>

// Symbols for printouts and screens, encoded by ZXing. Each comes as its modules, one per
// pixel or entry, so the painter can give every module a whole number of device pixels.
namespace barcodes {

// Whether Code 128 can carry the text: printable ASCII only, not empty.
bool fitsCode128(const QString& text);

// The modules of the Code 128 symbol of the text, left to right (true: bar), without quiet
// zones; none when the text does not fit Code 128.
std::optional<std::vector<bool>> code128(const QString& text);

// The QR code of the text (UTF-8, error correction H): one pixel per module, black on white,
// without quiet zone. A null image when the text is too long for any QR code.
QImage qrCode(const QString& text);

} // namespace barcodes
