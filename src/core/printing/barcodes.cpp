/*
 * Checks text against Code 128's character range and forwards the encoding to the encoder of the
 * "barcodes" module; when that module is missing, both encoders answer nothing.
 */
#include "core/printing/barcodes.h"

#include "core/modules/optional_module.h"

namespace barcodes {

namespace {

const Encoder* encoder()
{
    // Initialised once, even across threads, so the module is asked for only on the first symbol
    // and a null answer stays null.
    static const Encoder* const loaded = [] {
        auto* entry = optional_module::function<EncoderEntry>("barcodes", "pos_barcodes_encoder");
        return entry ? entry() : nullptr;
    }();
    return loaded;
}

} // namespace

bool fitsCode128(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Only 0x20 (space) to 0x7E ('~') pass.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

std::optional<std::vector<bool>> code128(const QString& text)
{
    if (!fitsCode128(text))
        return std::nullopt;
    const Encoder* encoding = encoder();
    return encoding ? encoding->code128(text) : std::nullopt;
}

QImage qrCode(const QString& text)
{
    const Encoder* encoding = encoder();
    return encoding ? encoding->qrCode(text) : QImage();
}

} // namespace barcodes
