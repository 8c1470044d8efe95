#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "core/printing/print_blocks.h"

struct Order;
struct OrderItem;

// The kitchen ticket: which new quantities of which lines a kitchen printer should prepare,
// under the table's name (or the order's title), who took the order and when. No prices.
// Without an order it is empty.
class OrderTask final : public BlockPrintable {
public:
    OrderTask(const Order* order, std::vector<std::shared_ptr<OrderItem>> items, QString lang,
        int fontSize);

private:
    std::vector<PrintBlock> build(
        const Order& order, const std::vector<std::shared_ptr<OrderItem>>& items) const;

    QString m_lang;
    int m_fontSize;
};
