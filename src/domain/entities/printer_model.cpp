/*
 * Converts a printer's settings between the record and JSON, turning its kind and paper size into
 * the text the JSON carries and back. fromJson and toJson rely on the four static text helpers,
 * and each helper maps unknown or missing text to a fixed fallback instead of failing.
 */
#include "domain/entities/printer_model.h"

PrinterModel PrinterModel::fromJson(const Json& j)
{
    PrinterModel p;
    p.id = json::readInt(j, "id");
    p.deviceName = json::readText(j, "device_name");
    p.address = json::readText(j, "address");
    p.port = json::readTextForm(j, "port");
    p.vendorId = json::readText(j, "vendor_id");
    p.productId = json::readText(j, "product_id");
    p.isBle = json::readBool(j, "is_ble");
    p.state = json::readBool(j, "status");
    p.name = json::readText(j, "name");
    p.autoPrintReceipt = json::readBool(j, "auto_print_receipt");
    p.uuid = json::readText(j, "uuid");
    // The record's own form stores "type_printer" and the back end's form uses "type". If neither
    // key holds text, the kind falls back to Bluetooth, which matches the field's start value.
    std::optional<QString> kind = json::readText(j, "type_printer");
    if (!kind)
        kind = json::readText(j, "type");
    p.typePrinter = kind ? typeFromText(*kind) : Type::Bluetooth;
    p.paperSize = paperSizeFromText(json::readText(j, "paper_size"));
    return p;
}

Json PrinterModel::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["device_name"] = json::write(deviceName);
    j["address"] = json::write(address);
    j["port"] = json::write(port);
    j["vendor_id"] = json::write(vendorId);
    j["product_id"] = json::write(productId);
    j["is_ble"] = json::write(isBle);
    j["state"] = json::write(state);
    j["type_printer"] = json::write(typeText(typePrinter));
    j["name"] = json::write(name);
    j["auto_print_receipt"] = json::write(autoPrintReceipt);
    j["uuid"] = json::write(uuid);
    j["paper_size"] = json::write(paperSizeText(paperSize));
    return j;
}

QString PrinterModel::typeText(Type type)
{
    switch (type) {
    case Type::Bluetooth:
        return QStringLiteral("bluetooth");
    case Type::Usb:
        return QStringLiteral("usb");
    case Type::Network:
        // Network breaks out of the switch, so the return after it also covers any value outside
        // the three cases.
        break;
    }
    return QStringLiteral("network");
}

PrinterModel::Type PrinterModel::typeFromText(const QString& text)
{
    if (text == QStringLiteral("bluetooth"))
        return Type::Bluetooth;
    if (text == QStringLiteral("usb"))
        return Type::Usb;
    // Any other text, including an empty one or different letter case such as "USB", is read as
    // Network.
    return Type::Network;
}

QString PrinterModel::paperSizeText(PaperSize size)
{
    switch (size) {
    case PaperSize::Mm58:
        return QStringLiteral("58mm");
    case PaperSize::Mm72:
        return QStringLiteral("72mm");
    case PaperSize::Mm80:
        break;
    }
    return QStringLiteral("80mm");
}

PrinterModel::PaperSize PrinterModel::paperSizeFromText(const std::optional<QString>& text)
{
    // Comparing the optional to a text is false when it is empty. An absent size therefore falls
    // through to Mm80, as do "80mm" and any unknown text.
    if (text == QStringLiteral("72mm"))
        return PaperSize::Mm72;
    if (text == QStringLiteral("58mm"))
        return PaperSize::Mm58;
    return PaperSize::Mm80;
}
