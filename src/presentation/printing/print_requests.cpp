/*
 * Turns orders and product labels into print requests for the dispatcher: kitchen tickets grouped
 * per printer address, one receipt for the automatic printer, and label copies that share one
 * layout. Tickets and receipts carry a display name, so a missed printer is reported for them;
 * labels carry none.
 */
#include "presentation/printing/print_requests.h"

#include <algorithm>

#include "core/i18n/app_localizations.h"
#include "domain/entities/order.h"
#include "presentation/printing/order_task.h"
#include "presentation/printing/product_label.h"
#include "presentation/printing/receipt.h"

namespace {

constexpr int printedFontSize = 24;

// The network record is built from the kitchen address, not looked up. The first line's port
// applies to the whole group: printerPort 9101 gives "9101", and no port gives "9100". The record
// is marked for automatic receipts and 80 mm paper.
PrinterModel kitchenPrinter(const QString& address, const OrderItem& firstLine)
{
    PrinterModel printer;
    printer.address = address;
    printer.port
        = firstLine.printerPort ? QString::number(*firstLine.printerPort) : QStringLiteral("9100");
    printer.typePrinter = PrinterModel::Type::Network;
    printer.isBle = false;
    printer.autoPrintReceipt = true;
    printer.paperSize = PrinterModel::PaperSize::Mm80;
    return printer;
}

// "#000012", or nothing for an order the back end has not numbered yet.
QString numberOf(const Order& order)
{
    const QString number = order.orderNumber.value_or(QString()).trimmed();
    // An empty or blank number stays empty rather than becoming a lone "#"; " 000012 " gives
    // "#000012".
    return number.isEmpty() ? number : QStringLiteral("#") + number;
}

// The kitchen ticket as the waiter knows it: its table (or the order's title) and number.
QString kitchenTicketName(const Order& order)
{
    QString name;
    if (order.table && order.table->name)
        name = order.table->name->trimmed();
    if (name.isEmpty() && order.title)
        name = order.title->trimmed();
    const QString number = numberOf(order);
    // With table "Table 4" and number "#000012" the name is "Table 4 #000012". With no table or
    // title it is just "#000012".
    if (name.isEmpty())
        name = number;
    else if (!number.isEmpty())
        name += u' ' + number;
    return translate("kitchen_ticket_for", {{QStringLiteral("name"), name}});
}

} // namespace

QString receiptName(const Order& order)
{
    const QString number = numberOf(order);
    return number.isEmpty() ? translate("receipt")
                            : translate("receipt_of_order", {{QStringLiteral("number"), number}});
}

std::vector<PrintRequest> orderTaskRequests(const Order& order, const QString& lang)
{
    struct Group {
        QString address;
        std::vector<std::shared_ptr<OrderItem>> lines;
    };
    std::vector<Group> groups;
    for (const auto& item : order.items.value_or(std::vector<std::shared_ptr<OrderItem>> {})) {
        // Null lines, and lines whose new quantity is missing, zero or negative, get no ticket.
        if (!item || item->newQuantity.value_or(0.0) <= 0)
            continue;
        const QString address = item->printerAddress.value_or(QString());
        auto group = std::find_if(
            groups.begin(), groups.end(), [&](const Group& g) { return g.address == address; });
        // A linear search keeps groups in first-appearance order, and all lines without an address
        // share one group.
        if (group == groups.end())
            group = groups.insert(groups.end(), Group {address, {}});
        group->lines.push_back(item);
    }

    std::vector<PrintRequest> requests;
    for (Group& group : groups) {
        // A group is only created when a line is added to it, so front() always has a line to
        // read.
        PrinterModel printer = kitchenPrinter(group.address, *group.lines.front());
        requests.push_back(
            {std::make_shared<OrderTask>(&order, std::move(group.lines), lang, printedFontSize),
                PrintKind::receipt, std::move(printer), kitchenTicketName(order)});
    }
    return requests;
}

PrintRequest receiptRequest(
    const StoreModel* store, const Order& order, const Currency* currency, const QString& lang)
{
    // The printer is left empty, so the dispatcher picks the first printer with automatic receipts
    // when it renders.
    return {std::make_shared<Receipt>(store, &order, currency, lang, printedFontSize),
        PrintKind::receipt, std::nullopt, receiptName(order)};
}

int labelCopies(const QString& text)
{
    bool number = false;
    const qlonglong copies = text.trimmed().toLongLong(&number);
    // " 3 " gives 3, "abc" gives 1, "-5" gives 0 and "500" gives 100.
    if (!number)
        return 1;
    return int(std::clamp<qlonglong>(copies, 0, maxLabelCopies));
}

std::vector<PrintRequest> labelRequests(std::optional<QString> name, const QString& price,
    std::optional<QString> barcode, const QString& lang, int copies,
    const std::optional<PrinterModel>& printer)
{
    std::vector<PrintRequest> requests;
    if (copies <= 0)
        return requests;
    // The label is drawn once and shared by its copies: layouts do not change once built.
    const auto label = std::make_shared<ProductLabel>(
        std::move(name), price, std::move(barcode), lang, printedFontSize);
    // The cap is applied again for callers whose count does not come from labelCopies. The empty
    // document name keeps label failures in the debug log only.
    for (int i = 0; i < std::min(copies, maxLabelCopies); ++i)
        requests.push_back({label, PrintKind::label, printer, QString()});
    return requests;
}
