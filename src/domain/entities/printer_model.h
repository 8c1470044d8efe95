#pragma once

#include <optional>

#include "core/json/json.h"

// One receipt or kitchen printer: how to reach it, its paper and whether receipts go to it
// without asking. The terminal's own printers, the chosen printer and the back end's printer
// list all share this form.
struct PrinterModel {
    enum class Type { Bluetooth, Usb, Network };
    enum class PaperSize { Mm58, Mm72, Mm80 };

    std::optional<qint64> id;
    std::optional<QString> deviceName;
    std::optional<QString> address; // Bluetooth address or IP address
    std::optional<QString> port;
    std::optional<QString> vendorId;
    std::optional<QString> productId;
    std::optional<bool> isBle = false;
    Type typePrinter = Type::Bluetooth;
    std::optional<bool> state;
    std::optional<QString> name;
    std::optional<bool> autoPrintReceipt = true;
    std::optional<QString> uuid;
    PaperSize paperSize = PaperSize::Mm80;

    // Reads the kind from "type_printer", else from "type" (the back end's name for it), and
    // the state from "status". Start values do not apply: a missing flag stays absent.
    static PrinterModel fromJson(const Json& j);
    Json toJson() const;

    static QString typeText(Type type);
    static Type typeFromText(const QString& text);
    static QString paperSizeText(PaperSize size);
    static PaperSize paperSizeFromText(const std::optional<QString>& text);
};
