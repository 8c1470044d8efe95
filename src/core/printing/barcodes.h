#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QString>

// Symbols for printouts and screens. Each comes as its modules, one per pixel or entry, so the
// painter can give every module a whole number of device pixels. The encoding is done by the
// "barcodes" module, loaded on the first symbol; without it no symbol is drawn (the log says
// why) and printouts go on without them.
namespace barcodes {

// Whether Code 128 can carry the text: printable ASCII only, not empty.
bool fitsCode128(const QString& text);

// The modules of the Code 128 symbol of the text, left to right (true: bar), without quiet
// zones; none when the text does not fit Code 128.
std::optional<std::vector<bool>> code128(const QString& text);

// The QR code of the text (UTF-8, error correction H): one pixel per module, black on white,
// without quiet zone. A null image when the text is too long for any QR code.
QImage qrCode(const QString& text);

// What the module provides: the encoders behind code128 and qrCode, for text already checked.
class Encoder {
public:
    virtual ~Encoder() = default;
    virtual std::optional<std::vector<bool>> code128(const QString& text) const = 0;
    virtual QImage qrCode(const QString& text) const = 0;
};

// The module's entry "pos_barcodes_encoder": one encoder that lives as long as the module.
using EncoderEntry = const Encoder*();

} // namespace barcodes
