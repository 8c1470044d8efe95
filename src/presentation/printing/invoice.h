#pragma once

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

struct Currency;
struct Order;
struct StoreModel;

// Sizes in points (1/72 inch).
namespace pdfUnits {
constexpr double pointsPerInch = 72.0;
constexpr double fromMillimetres(double mm)
{
    return mm * pointsPerInch / 25.4;
}
// The widest roll paper: a format of this width or narrower holds the receipt picture, a
// wider one the multi-page invoice. The 80 mm format is made from the same constant, so it
// always takes the roll layout.
constexpr double rollWidth = fromMillimetres(80.0);
constexpr double endless = std::numeric_limits<double>::infinity();
} // namespace pdfUnits

// A page size with the same margin on all four sides; roll paper has an endless height.
struct PdfPageFormat {
    QString name;
    double width = 0;
    double height = 0;
    double margin = 0;

    bool isRoll() const { return width <= pdfUnits::rollWidth; }
    // Turned by a quarter; a roll cannot be turned and stays as it is.
    PdfPageFormat landscape() const;

    bool operator==(const PdfPageFormat&) const = default;

    // The seven formats the viewer offers, in its order.
    static const std::vector<PdfPageFormat>& all();
    static std::optional<PdfPageFormat> byName(const QString& name);
    static const PdfPageFormat& letter();
    static const PdfPageFormat& matrix();
};

// One business's payment instructions, printed instead of the bank fields on the invoices of
// one store. Both come from build-time settings and are empty by default: no store is special.
struct InvoiceSettings {
    std::optional<qint64> specialInvoiceStoreId;
    // Label and value of each line.
    std::vector<std::pair<QString, QString>> specialPaymentLines;

    bool isSpecial(const StoreModel* store) const;

    // POS_SPECIAL_INVOICE_STORE_ID and POS_SPECIAL_PAYMENT_LINES ("label|value;label|value").
    static InvoiceSettings fromBuild();
    static std::vector<std::pair<QString, QString>> parseLines(const QString& text);
    // The settings in use; tests may swap them.
    static const InvoiceSettings& current();
    static void setCurrent(InvoiceSettings settings);
};

// The PDF of one order's invoice in a page format and a document language ("en", "km",
// "zh"). Texts come from that language's table, not the interface's. Roll formats give one
// page with the printed receipt's picture; wider ones a paged invoice with the store header,
// the item table (its header repeated on each page), totals, payment details, signature lines
// and a footer with the order's code and "page n/N".
//
// Fails (std::runtime_error) when a face the language needs is not installed; nothing is
// produced then.
QCoro::Task<QByteArray> generateInvoice(PdfPageFormat format, Order order,
    std::optional<Currency> currency, std::optional<StoreModel> store, QString lang);

// The same, at once. generateInvoice only wraps it.
QByteArray buildInvoicePdf(const PdfPageFormat& format, const Order& order,
    const Currency* currency, const StoreModel* store, const QString& lang,
    const InvoiceSettings& settings = InvoiceSettings::current());

// "invoice-" and the order's number (its uuid without one), reduced to a bare file name that
// stays inside the folder it is saved in: only letters, digits, '-', '_' and '.'; no leading
// dot.
QString invoiceFileName(const Order& order);
QString safeFileName(const QString& name);
