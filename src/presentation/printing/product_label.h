#pragma once

#include <optional>

#include <QString>

#include "core/printing/print_blocks.h"

// A shelf or product label: the name, the price text (already formatted with its currency)
// and, when there is one, the barcode as Code 128 with its digits under it.
class ProductLabel final : public BlockPrintable {
public:
    ProductLabel(std::optional<QString> name, QString price, std::optional<QString> barcode,
        QString lang, int fontSize);
};
