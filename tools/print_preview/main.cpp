// print_preview [FOLDER]: writes, for English, Khmer and Chinese, the printed receipt (80 mm
// and 58 mm paper), the receipt as a dialog shows it, a kitchen ticket and a product label as
// PNG files into FOLDER (the current folder by default).
// print_preview --show: shows the three receipts as the receipt dialog does, side by side.

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QScrollArea>

#include "core/widgets/printable_view.h"
#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "domain/entities/store.h"
#include "presentation/printing/order_task.h"
#include "presentation/printing/product_label.h"
#include "presentation/printing/receipt.h"

namespace {

// Builds the same order for every language from the fixed JSON, so the layouts differ only in
// text; for km and zh the two item names are replaced, and any other code keeps the English names.
Order sampleOrder(const QString& lang)
{
    Order order = Order::fromJson(json::parse(std::string_view(R"json({
        "status": "A", "order_number": "ORD-0042", "waiting_number": 17,
        "created_at": "2024-03-05 14:07:09", "customer": {"name": "Dara"},
        "user": {"name": "Sokha"}, "table": {"name": "T5"},
        "note": "Table by the window", "show_note_in_receipt": true,
        "items": [
            {"name": "Iced Latte (Large)", "note": "less sugar", "price": 2.5, "quantity": 2.0,
             "total": 5.0, "new_quantity": 2.0},
            {"name": "Bagel", "price": 3.75, "quantity": 1.0, "total": 3.75, "new_quantity": 1.0}
        ],
        "subtotal": 8.75, "discount_type": "percentage", "discount_percentage": 10,
        "discount": 0.88, "tax_name": "VAT", "tax_rate": 10.0, "tax_amount": 0.79,
        "total": 8.66, "received_amount": 10.0,
        "payments": [{"amount": 5.0},
            {"amount": 5.0, "payment_method_id": 2, "payment_method": {"title": "ABA"}}]
})json")));
    // The JSON above holds exactly two items, so indices 0 and 1 exist.
    auto& items = *order.items;
    if (lang == QLatin1String("km")) {
        items[0]->name = QStringLiteral(
            "\u1780\u17B6\u17A0\u17D2\u179C\u17C1\u1791\u17B9\u1780\u178A\u17C4\u17C7\u1782\u17C4");
        items[1]->name = QStringLiteral("\u1793\u17C6\u1794\u17C9\u17D0\u1784");
    } else if (lang == QLatin1String("zh")) {
        items[0]->name = QStringLiteral("\u51B0\u62FF\u94C1\uFF08\u5927\u676F\uFF09");
        items[1]->name = QStringLiteral("\u8D1D\u679C");
    }
    return order;
}

// A failed write is reported and returns false instead of stopping, so the remaining pictures are
// still written.
bool save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (!image.save(path)) {
        qWarning().noquote() << "cannot write" << path;
        return false;
    }
    qInfo().noquote() << path;
    return true;
}

// One scroll column per language in a single window, each with the receipt built as the dialog
// picture in main builds it; the result is the event loop's exit status.
int showReceipts(QApplication& application, const StoreModel& store, const Currency& currency)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("print_preview"));
    auto* row = new QHBoxLayout(&window);
    for (const char* code : {"en", "km", "zh"}) {
        const QString lang = QString::fromLatin1(code);
        const Order order = sampleOrder(lang);
        const Receipt receipt(&store, &order, &currency, lang, 14);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        // Three columns of 420 (1260 in all) fit the 1300-wide window, and widgetResizable makes
        // each view take its column's width.
        scroll->setFixedWidth(420);
        auto* view = new PrintableView(receipt.blocks(), QMargins(10, 10, 10, 10));
        view->setObjectName(QStringLiteral("receipt_view"));
        scroll->setWidget(view);
        row->addWidget(scroll);
    }
    window.resize(1300, 820);
    window.show();
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    StoreModel store;
    store.name = QStringLiteral("Corner Cafe");
    store.phone = QStringLiteral("012 345 678");
    store.address = QStringLiteral("St. 51, Phnom Penh");
    Currency dollar;
    dollar.symbol = QStringLiteral("$");
    // Only the first argument is read: --show opens the window, anything else names the output
    // folder.
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argument == QLatin1String("--show"))
        return showReceipts(application, store, dollar);
    // The folder is not created here; if it is missing, every save fails and the exit status is 1.
    const QDir folder(argument.isEmpty() ? QDir::currentPath() : argument);
    // Combined with &= so one failed file marks the run as failed without skipping the rest.
    bool ok = true;
    for (const char* code : {"en", "km", "zh"}) {
        const QString lang = QString::fromLatin1(code);
        const Order order = sampleOrder(lang);
        const Receipt printed(&store, &order, &dollar, lang, 24);
        ok &= save(renderLayout(printed), folder, lang + QStringLiteral("-receipt-80mm.png"));
        // Same receipt with 384 passed to renderLayout for the 58 mm file; the 80 mm file uses
        // renderLayout's default.
        ok &= save(renderLayout(printed, 384), folder, lang + QStringLiteral("-receipt-58mm.png"));

        const Receipt shown(&store, &order, &dollar, lang, 14);
        PrintableView view(shown.blocks(), QMargins(10, 10, 10, 10));
        // Sized by heightForWidth so the grab shows the whole receipt at 400 wide.
        view.resize(400, view.heightForWidth(400));
        ok &= save(view.grab().toImage(), folder, lang + QStringLiteral("-receipt-dialog.png"));

        const OrderTask ticket(&order, *order.items, lang, 24);
        ok &= save(renderLayout(ticket), folder, lang + QStringLiteral("-kitchen-ticket.png"));
        // Uses the first item's name, so the label carries the language's text; "$2.5" matches
        // that item's price of 2.5.
        const ProductLabel label(order.items->front()->name, QStringLiteral("$2.5"),
            QStringLiteral("8851234567890"), lang, 24);
        ok &= save(renderLayout(label), folder, lang + QStringLiteral("-label.png"));
    }
    // Nonzero when any of the fifteen files could not be written.
    return ok ? 0 : 1;
}
