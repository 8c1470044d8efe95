/*
 * Paints report list rows and builds them from report entries. A ReportRowView has a bold title
 * with its amount at the right, an optional 50-pixel picture at the left, and lines of coloured
 * spans below. The delegate paints a row and sizes it from the same font metrics, and
 * makeReportRowView sets up a table view with that delegate and rows sized to their contents. The
 * reportRows functions turn customer, user and date entries into such views, and profitLine builds
 * their shared profit and unpaid line.
 */
#include "presentation/report/widgets/report_rows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include "constants/app_theme.h"
#include "core/i18n/app_localizations.h"
#include "domain/entities/currency.h"
#include "domain/entities/report.h"
#include "presentation/widgets/product_grid.h"
#include "utils/helpers.h"

namespace {

// Inset from every edge of a row, and also the gap between the picture and the text and between
// the title and the amount.
constexpr int padding = 10;
constexpr int lineGap = 4;
constexpr int reportRowPictureSide = 50;

QFont titleFont(const QFont& base)
{
    QFont font = base;
    font.setBold(true);
    return font;
}

// The view is held through a QPointer because the callback can run after the picture arrives, when
// the view may be gone; when it runs, it repaints the viewport. The image is scaled to cover 50 by
// 50 and may be larger on one side.
QImage reportRowPicture(const ReportRowView& row, const QWidget* widget)
{
    QPointer<QAbstractItemView> view
        = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(widget));
    const QImage picture = productPicture(row.pictureUpload, row.pictureUrl, [view] {
        if (view)
            view->viewport()->update();
    });
    return picture.scaled(reportRowPictureSide, reportRowPictureSide,
        Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

} // namespace

// Title and amount on the first text line, then one text line per ReportLine with its spans joined
// directly; tones are dropped.
QString ReportRowView::plainText() const
{
    QString text = title + QLatin1Char(' ') + amount;
    for (const ReportLine& line : lines) {
        text += QLatin1Char('\n');
        for (const ReportSpan& span : line)
            text += span.text;
    }
    return text;
}

QColor reportToneColor(ReportTone tone, const QPalette& palette)
{
    switch (tone) {
    case ReportTone::blue:
        return roleColor(ColorRole::infoText, palette);
    case ReportTone::red:
        return roleColor(ColorRole::dangerText, palette);
    case ReportTone::green:
        return roleColor(ColorRole::successText, palette);
    case ReportTone::lightBlue:
        return roleColor(ColorRole::secondaryInfoText, palette);
    case ReportTone::normal:
        break;
    }
    return palette.color(QPalette::Text);
}

void ReportRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The style draws the background, selection and focus with the item text removed, so only the
    // delegate's own text is painted.
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    const auto row = index.data(ReportRowRole).value<ReportRowView>();
    painter->save();
    QRect area = option.rect.adjusted(padding, padding, -padding, -padding);
    if (row.picture) {
        const QRect picture(area.left(), area.top(), reportRowPictureSide, reportRowPictureSide);
        const QImage image = reportRowPicture(row, option.widget);
        // The centre 50 by 50 of the scaled image is cut out: for a 50 by 75 image the source is x
        // 0, y 12, since (75 - 50) / 2 is 12.
        painter->drawImage(picture, image,
            QRect((image.width() - reportRowPictureSide) / 2,
                (image.height() - reportRowPictureSide) / 2, reportRowPictureSide,
                reportRowPictureSide));
        // For a row starting at x 0, the picture covers 10 to 59 and the text starts at 70.
        area.setLeft(picture.right() + 1 + padding);
    }
    const QFont bold = titleFont(option.font);
    const QFontMetrics titleMetrics(bold);
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Text));
    const int amountWidth = titleMetrics.horizontalAdvance(row.amount);
    const QRect titleRect(area.left(), area.top(), area.width(), titleMetrics.height());
    // The amount is drawn first at the right. The title gets the rest minus one padding, elided,
    // and never less than 0: an area 300 wide with an 80-wide amount leaves 210 for the title.
    painter->drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter, row.amount);
    const int titleSpace = std::max(0, area.width() - amountWidth - padding);
    painter->drawText(QRect(titleRect.left(), titleRect.top(), titleSpace, titleRect.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(row.title, Qt::ElideRight, titleSpace));

    const QFontMetrics metrics(option.font);
    painter->setFont(option.font);
    // The lines start lineGap below the title, matching the spacing that sizeHint counts.
    int y = titleRect.bottom() + 1 + lineGap;
    for (const ReportLine& line : row.lines) {
        int x = area.left();
        for (const ReportSpan& span : line) {
            // Spans share one line from left to right. Each is elided to the room left, and x
            // moves by the width actually drawn; once no room is left, the rest of the line is
            // dropped.
            const int room = area.right() - x;
            if (room <= 0)
                break;
            const QString shown = metrics.elidedText(span.text, Qt::ElideRight, room);
            painter->setPen(reportToneColor(span.tone, option.palette));
            painter->drawText(
                QRect(x, y, room, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
            x += metrics.horizontalAdvance(shown);
        }
        y += metrics.height() + lineGap;
    }
    painter->restore();
}

QSize ReportRowDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto row = index.data(ReportRowRole).value<ReportRowView>();
    const QFontMetrics titleMetrics(titleFont(option.font));
    const QFontMetrics metrics(option.font);
    int height
        = titleMetrics.height() + static_cast<int>(row.lines.size()) * (metrics.height() + lineGap);
    if (row.picture)
        height = std::max(height, reportRowPictureSide);
    return {200, height + 2 * padding};
}

RecordTableView* makeReportRowView(
    RecordModelBase* model, const QString& objectName, QWidget* parent)
{
    auto* view = new RecordTableView(parent);
    view->setObjectName(objectName);
    view->setModel(model);
    view->setNarrow(true);
    view->setItemDelegate(new ReportRowDelegate(view));
    // ResizeToContents lets each row take the delegate's sizeHint height, so rows with more lines
    // are taller.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return view;
}

namespace reportRows {

ReportLine profitLine(
    std::optional<double> profit, std::optional<double> unpaid, const Currency* currency)
{
    ReportLine line {{translate("profit") + QStringLiteral(": ")
            + helpers::getAmountWithCurrency(profit, currency),
        ReportTone::blue}};
    // The unpaid part is added only for a positive amount; a missing amount counts as 0.
    if (unpaid.value_or(0) > 0) {
        line.push_back({QStringLiteral(", "), ReportTone::normal});
        line.push_back({translate("unpaid") + QStringLiteral(": ")
                + helpers::getAmountWithCurrency(unpaid, currency),
            ReportTone::red});
    }
    return line;
}

// missingName stands in for a missing user or name. With emailAndPhone, the contact line is added
// only when a user exists. Otherwise an email line is always added, empty when unknown, so every
// such row has the same number of lines.
ReportRowView user(const ReportByUser& row, const Currency* currency, const QString& missingName,
    bool emailAndPhone)
{
    ReportRowView view;
    view.title = row.user && row.user->name ? *row.user->name : missingName;
    view.amount = helpers::getAmountWithCurrency(row.ordersTotal, currency);
    if (emailAndPhone) {
        if (row.user)
            view.lines.push_back({{row.user->getEmailPhone()}});
    } else {
        view.lines.push_back({{row.user ? row.user->email.value_or(QString()) : QString()}});
    }
    view.lines.push_back(profitLine(row.profit, row.ordersTotalUnpaid, currency));
    return view;
}

ReportRowView customer(const ReportByCustomer& row, const Currency* currency)
{
    ReportRowView view;
    // A missing customer or name shows as walk-in. The contact line is skipped when empty, the
    // unpaid line is added only for a positive amount, and these rows have no profit line.
    view.title = row.customer && row.customer->name ? *row.customer->name : translate("walk_in");
    view.amount = helpers::getAmountWithCurrency(row.ordersTotal, currency);
    if (row.customer) {
        const QString contact = row.customer->getEmailPhone();
        if (!contact.isEmpty())
            view.lines.push_back({{contact}});
    }
    if (row.ordersTotalUnpaid.value_or(0) > 0)
        view.lines.push_back({{translate("unpaid") + QStringLiteral(": ")
                + helpers::getAmountWithCurrency(row.ordersTotalUnpaid, currency),
            ReportTone::red}});
    return view;
}

ReportRowView date(const ReportByDate& row, const Currency* currency)
{
    ReportRowView view;
    // A missing date shows as "-" rather than an empty title.
    view.title = row.date.value_or(QStringLiteral("-"));
    view.amount = helpers::getAmountWithCurrency(row.ordersTotal, currency);
    view.lines.push_back(profitLine(row.profit, row.ordersTotalUnpaid, currency));
    return view;
}

} // namespace reportRows
