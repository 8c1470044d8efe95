/*
 * Builds a label's blocks: the name and price in the language's font, then, when a barcode text is
 * given, a Code 128 bar or a QR code captioned in Akshar.
 */
#include "presentation/printing/product_label.h"

#include "core/printing/barcodes.h"
#include "core/theme/font_provider.h"
#include "presentation/printing/receipt.h"

ProductLabel::ProductLabel(std::optional<QString> name, QString price,
    std::optional<QString> barcode, QString lang, int fontSize)
{
    // An absent name still gets an empty name block, so the list always starts with name and then
    // price.
    const QFont base = FontProvider::font(Receipt::fontFamilyFor(lang), fontSize);
    std::vector<PrintBlock> blocks {
        PrintBlock::text(QStringLiteral("name"), name.value_or(QString()), base),
        PrintBlock::text(QStringLiteral("price"), std::move(price), base),
    };
    if (barcode && !barcode->isEmpty()) {
        const QFont caption = FontProvider::font(QStringLiteral("Akshar"), fontSize);
        // A code Code 128 cannot carry (letters outside ASCII) still prints, as a QR code.
        if (barcodes::fitsCode128(*barcode))
            blocks.push_back(PrintBlock::barcode(
                QStringLiteral("barcode"), *barcode, QSize(16 * fontSize, 4 * fontSize), caption));
        else
            blocks.push_back(PrintBlock::qrCode(
                QStringLiteral("barcode"), *barcode, QSize(10 * fontSize, 10 * fontSize), caption));
    }
    setBlocks(std::move(blocks));
}
