#pragma once

#include <QHash>
#include <QString>

#include "core/printing/print_blocks.h"

struct Currency;
struct Order;
struct StoreModel;

// The customer receipt of one order: a column of blocks 560 pixels wide, printed at base text
// size 24 and shown on screen at 14. Texts come from the receipt's own language table, which
// may differ from the interface's; amounts are in `currency`. Without an order it is empty.
//
// Printing submits it as it is. A dialog shows its blocks in a PrintableView at the dialog's
// width; a shared picture is layoutAt(width).render(margins); an invoice draws
// layout().picture().
class Receipt final : public BlockPrintable {
public:
    Receipt(const StoreModel* store, const Order* order, const Currency* currency, QString lang,
        int fontSize);

    const QString& lang() const { return m_lang; }
    int fontSize() const { return m_fontSize; }

    // The text of `key` in the receipt's table, or the key itself when the table has none.
    QString translate(const QString& key) const;

    // The family the receipt's texts use: "Battambang" for Khmer, "Akshar" otherwise.
    static QString fontFamilyFor(const QString& lang);

private:
    void loadLocale();
    std::vector<PrintBlock> build(
        const StoreModel* store, const Order& order, const Currency* currency) const;
    void addPayments(
        std::vector<PrintBlock>& blocks, const Order& order, const Currency* currency) const;
    void addOrderCode(std::vector<PrintBlock>& blocks, const Order& order) const;
    QFont font(double scale = 1.0, QFont::Weight weight = QFont::Normal) const;
    QFont latinFont() const;

    QString m_lang;
    int m_fontSize;
    QHash<QString, QString> m_table;
};
