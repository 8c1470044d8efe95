/*
 * Builds a kitchen ticket as print blocks, once, in the constructor: a bold title, a row with who
 * took the order and when, a rule, then one numbered row per item showing its new quantity. The
 * font family follows the ticket's language, and every size is scaled from the given font size.
 */
#include "presentation/printing/order_task.h"

#include <cmath>

#include <QDebug>

#include "core/theme/font_provider.h"
#include "domain/entities/order.h"
#include "presentation/printing/receipt.h"
#include "utils/helpers.h"

OrderTask::OrderTask(
    const Order* order, std::vector<std::shared_ptr<OrderItem>> items, QString lang, int fontSize)
    : m_lang(std::move(lang)), m_fontSize(fontSize)
{
    // A null order returns before setBlocks, so no blocks are built for it.
    if (!order)
        return;
    // Which order, never what it holds: the customer's name, phone and address stay out of the
    // log.
    qDebug().noquote() << "kitchen ticket for order" << order->orderNumber.value_or(QString())
                       << order->uuid.value_or(QString()) << "with" << items.size() << "lines";
    setBlocks(build(*order, items));
}

std::vector<PrintBlock> OrderTask::build(
    const Order& order, const std::vector<std::shared_ptr<OrderItem>>& items) const
{
    const QString family = Receipt::fontFamilyFor(m_lang);
    const QFont base = FontProvider::font(family, m_fontSize);
    std::vector<PrintBlock> blocks;

    QString title;
    // The table's name wins over the order's title; with neither, the title block carries an empty
    // string.
    if (order.table && order.table->name)
        title = *order.table->name;
    else if (order.title)
        title = *order.title;
    blocks.push_back(PrintBlock::text(QStringLiteral("title"), title,
        FontProvider::font(family, int(std::lround(m_fontSize * 1.8)), QFont::Bold)));
    blocks.push_back(PrintBlock::row(QStringLiteral("who_and_when"),
        order.user && order.user->name ? *order.user->name : QString(),
        helpers::getFormattedDateTime(order.createdAt), base));
    // The rule's thickness is the font size divided by 12, rounded, and at least 1: size 12 gives
    // 1, size 30 gives 2.5, which rounds up to 3.
    blocks.push_back(PrintBlock::rule(std::max(1, int(std::lround(m_fontSize / 12.0)))));

    int number = 0;
    for (const auto& item : items) {
        // Null items are skipped before the counter moves, so the lines stay numbered 1, 2, 3
        // without gaps.
        if (!item)
            continue;
        blocks.push_back(PrintBlock::row(QStringLiteral("line"),
            QString::number(++number) + QStringLiteral(". ") + item->name.value_or(QString()),
            QStringLiteral("x") + item->getFormatedNewQuantity(), base));
    }
    return blocks;
}
