/*
 * Lays out an order's printed receipt as a list of blocks: the store header, customer and
 * employee, numbered item lines, totals, payments per method and change. It ends with closing
 * text: the date, an order code and a waiting number. Texts come from the receipt's own language
 * table, not the interface's, and fonts come from the language's family scaled from the base size.
 * The constructor loads the table before building, because build reads it through translate.
 */
#include "presentation/printing/receipt.h"

#include <cmath>

#include <QDebug>

#include "core/i18n/app_localizations.h"
#include "core/printing/barcodes.h"
#include "core/theme/font_provider.h"
#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "domain/entities/store.h"
#include "utils/helpers.h"

namespace {

QString textOf(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

bool isSet(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

Receipt::Receipt(const StoreModel* store, const Order* order, const Currency* currency,
    QString lang, int fontSize)
    : m_lang(std::move(lang)), m_fontSize(fontSize)
{
    // A null order leaves the receipt with no blocks and no language table loaded.
    if (!order)
        return;
    loadLocale();
    setBlocks(build(store, *order, currency));
}

QString Receipt::fontFamilyFor(const QString& lang)
{
    // Khmer ("km") gets Battambang; every other language gets Akshar.
    return lang == QLatin1String("km") ? QStringLiteral("Battambang") : QStringLiteral("Akshar");
}

void Receipt::loadLocale()
{
    try {
        // On failure the warning is logged and m_table is not assigned, so translate falls back to
        // the keys themselves.
        m_table = AppLocalizations::loadCustomLocale(m_lang);
    } catch (const std::exception& error) {
        // Without a table the receipt shows its keys, which is still a usable receipt.
        qWarning().noquote() << "receipt texts for" << m_lang << "not loaded:" << error.what();
    }
}

QString Receipt::translate(const QString& key) const
{
    // Looks the key up in this receipt's table, not the interface's. A missing key prints as the
    // key itself, such as "walk_in".
    return m_table.value(key, key);
}

QFont Receipt::font(double scale, QFont::Weight weight) const
{
    // The size is the base size times the scale, rounded: at base 24, scale 1.8 gives 43 and scale
    // 1.5 gives 36.
    return FontProvider::font(fontFamilyFor(m_lang), int(std::lround(m_fontSize * scale)), weight);
}

QFont Receipt::latinFont() const
{
    // Used for the date and the order codes, which stay in the Latin family whatever the receipt's
    // language.
    return FontProvider::font(QStringLiteral("Akshar"), m_fontSize);
}

std::vector<PrintBlock> Receipt::build(
    const StoreModel* store, const Order& order, const Currency* currency) const
{
    using helpers::getAmountWithCurrency;
    const QFont base = font();
    // The rule is one twelfth of the base size, at least 1: base 24 gives 2.
    const int ruleThickness = std::max(1, int(std::lround(m_fontSize / 12.0)));
    std::vector<PrintBlock> blocks;

    blocks.push_back(PrintBlock::text(QStringLiteral("store_name"),
        store ? textOf(store->name) : QString(), font(1.8, QFont::Bold)));
    // Phone and address are joined by a space, a newline and a space, even when either is missing.
    blocks.push_back(PrintBlock::text(QStringLiteral("contact"),
        (store ? textOf(store->phone) : QString()) + QStringLiteral(" \n ")
            + (store ? textOf(store->address) : QString()),
        base));

    const bool namedCustomer = order.customer && isSet(order.customer->name);
    // No customer, or a customer without a name, prints the walk-in text.
    blocks.push_back(
        PrintBlock::row(QStringLiteral("customer"), translate(QStringLiteral("customer")),
            namedCustomer ? *order.customer->name : translate(QStringLiteral("walk_in")), base));
    blocks.push_back(
        PrintBlock::row(QStringLiteral("employee"), translate(QStringLiteral("employee")),
            order.user ? textOf(order.user->name) : QString(), base));
    blocks.push_back(PrintBlock::rule(ruleThickness));

    blocks.push_back(PrintBlock::columns(QStringLiteral("column_heads"),
        {translate(QStringLiteral("description")), translate(QStringLiteral("qty")),
            translate(QStringLiteral("total"))},
        base));
    int number = 0;
    for (const auto& item : order.items.value_or(std::vector<std::shared_ptr<OrderItem>> {})) {
        if (!item)
            continue;
        // Numbering counts only non-null items, so a null entry leaves no gap. A note is appended
        // after a dash.
        QString name = QString::number(++number) + QStringLiteral(". ") + textOf(item->name);
        if (isSet(item->note))
            name += QStringLiteral(" - ") + *item->note;
        blocks.push_back(PrintBlock::columns(QStringLiteral("item"),
            {name,
                item->getFormatedQuantity() + QStringLiteral(" x ")
                    + getAmountWithCurrency(item->price, currency),
                getAmountWithCurrency(item->total, currency)},
            base));
    }
    blocks.push_back(PrintBlock::rule(ruleThickness));

    // The subtotal row appears only when total and subtotal differ, with missing values read as 0.
    if (order.total.value_or(0.0) != order.subtotal.value_or(0.0))
        blocks.push_back(
            PrintBlock::row(QStringLiteral("subtotal"), translate(QStringLiteral("subtotal")),
                getAmountWithCurrency(order.subtotal, currency), base));
    if (order.getDiscountPrice() > 0) {
        QString label = translate(QStringLiteral("discount"));
        // For a percentage discount the label gets the rate appended, such as "(10%)" for 10. The
        // amount comes from the order's own display text.
        if (order.discountType == QStringLiteral("percentage"))
            label += QStringLiteral("(%1%)").arg(order.discountPercentage.value_or(0));
        blocks.push_back(PrintBlock::row(
            QStringLiteral("discount"), label, order.getDisplayDiscount(currency), base));
    }
    // The tax row, with the tax name and rate, appears only when a positive tax amount is set.
    if (order.taxAmount.value_or(0.0) > 0)
        blocks.push_back(PrintBlock::row(QStringLiteral("tax"),
            textOf(order.taxName) + QStringLiteral("(") + helpers::formatNumber(order.taxRate)
                + QStringLiteral("%)"),
            order.getFormatedTaxAmount(currency), base));
    const QFont totalFont = font(1.5, QFont::Bold);
    blocks.push_back(PrintBlock::row(QStringLiteral("total"), translate(QStringLiteral("total")),
        getAmountWithCurrency(order.total, currency), totalFont));

    addPayments(blocks, order, currency);
    const double received = order.receivedAmount.value_or(0.0);
    const double total = order.total.value_or(0.0);
    // Change is received minus total and shows only when more was received: 20 received on a total
    // of 17.5 prints 2.5.
    if (received > total)
        blocks.push_back(
            PrintBlock::row(QStringLiteral("change"), translate(QStringLiteral("money_change")),
                getAmountWithCurrency(received - total, currency), base));

    // The thanks line, and the order code further down, appear only for a completed order.
    if (order.isCompleted())
        blocks.push_back(PrintBlock::text(
            QStringLiteral("thanks"), translate(QStringLiteral("thanks_for_coming")), base));
    blocks.push_back(PrintBlock::text(
        QStringLiteral("date"), helpers::getFormattedDateTime(order.createdAt), latinFont()));
    blocks.push_back(PrintBlock::gap(10));
    if (order.isCompleted())
        addOrderCode(blocks, order);
    if (order.waitingNumber) {
        QFont waitingFont = font(1.0, QFont::Bold);
        // The pixel size replaces the scaled size from font(), so the waiting number is 72 pixels
        // whatever the base size.
        waitingFont.setPixelSize(72);
        blocks.push_back(PrintBlock::text(
            QStringLiteral("waiting_number"), QString::number(*order.waitingNumber), waitingFont));
    }
    // The note prints only when the order asks for it in the receipt and has a non-empty note.
    if (order.showNoteInReceipt.value_or(false) && isSet(order.note))
        blocks.push_back(PrintBlock::text(QStringLiteral("note"),
            translate(QStringLiteral("note")) + QStringLiteral(": ") + *order.note, base));
    return blocks;
}

void Receipt::addPayments(
    std::vector<PrintBlock>& blocks, const Order& order, const Currency* currency) const
{
    // One row per payment method, in the order each method was first used; payments without
    // a method are one group.
    struct Group {
        std::optional<qint64> methodId;
        std::shared_ptr<Payment> first;
        double sum = 0;
    };
    std::vector<Group> groups;
    for (const auto& payment : order.payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (!payment)
            continue;
        // Groups are found by a linear search on the method id, so all payments without an id
        // share one group. The first payment of each group supplies the title.
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const Group& g) { return g.methodId == payment->paymentMethodId; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {payment->paymentMethodId, payment});
        group->sum += payment->amount.value_or(0.0);
    }
    for (const Group& group : groups) {
        const auto& method = group.first->paymentMethod;
        // A payment whose method has no title prints the table's "cash" text, or "Cash" when the
        // table lacks it, rather than the bare key.
        const QString title = method && method->title
            ? *method->title
            : m_table.value(QStringLiteral("cash"), QStringLiteral("Cash"));
        blocks.push_back(PrintBlock::row(QStringLiteral("payment"),
            translate(QStringLiteral("received_amount")) + QStringLiteral(" / ") + title,
            helpers::getAmountWithCurrency(group.sum, currency), font()));
    }
}

void Receipt::addOrderCode(std::vector<PrintBlock>& blocks, const Order& order) const
{
    // Box sizes follow the base size: at 24 the bar box is 384 by 96 and the QR box 240 by 240.
    const QSize barcodeBox(16 * m_fontSize, 4 * m_fontSize);
    const QSize qrBox(10 * m_fontSize, 10 * m_fontSize);
    if (isSet(order.orderNumber)) {
        // An order number Code 128 cannot carry still gets a code that reads back as it.
        if (barcodes::fitsCode128(*order.orderNumber))
            blocks.push_back(PrintBlock::barcode(
                QStringLiteral("order_barcode"), *order.orderNumber, barcodeBox, latinFont()));
        else
            blocks.push_back(PrintBlock::qrCode(
                QStringLiteral("order_qr"), *order.orderNumber, qrBox, latinFont()));
        // An order with a set number stops here; only an order without one gets the uuid QR code
        // below.
        return;
    }
    // Without an order number, the QR code carries the order's uuid text instead.
    blocks.push_back(
        PrintBlock::qrCode(QStringLiteral("order_qr"), textOf(order.uuid), qrBox, latinFont()));
}
