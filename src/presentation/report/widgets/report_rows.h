#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QMetaType>
#include <QStyledItemDelegate>

#include "core/widgets/record_list.h"

// How a part of a report line is coloured.
enum class ReportTone { normal, blue, red, green, lightBlue };

// A part of a line, always drawn as plain text.
struct ReportSpan {
    QString text;
    ReportTone tone = ReportTone::normal;
};
using ReportLine = std::vector<ReportSpan>;

// What a report row shows: a title with an amount on the right, and lines below it.
struct ReportRowView {
    QString title;
    QString amount;
    std::vector<ReportLine> lines;
    bool picture = false; // a 50 by 50 picture left of the texts
    // The record's picture: the one this program wrote, else the back end's address, else
    // the placeholder.
    QString pictureUpload;
    QString pictureUrl;

    // The row as one text: title, amount, then each line.
    QString plainText() const;
};
Q_DECLARE_METATYPE(ReportRowView)

enum ReportRowRoles { ReportRowRole = Qt::UserRole + 20 };

// The colour of a tone on this palette (lighter shades on a dark page).
QColor reportToneColor(ReportTone tone, const QPalette& palette);

// A report list: one column whose rows are drawn by ReportRowDelegate from the record.
template <class Record> class ReportRowModel : public RecordTableModel<Record> {
public:
    using View = std::function<ReportRowView(const Record&)>;

    explicit ReportRowModel(View view, QObject* parent = nullptr)
        : RecordTableModel<Record>(
            {{QStringLiteral("row"), [] { return QString(); },
                [view](const Record& r) { return view(r).plainText(); }, true}},
            parent),
          m_view(std::move(view))
    { }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (role == ReportRowRole && index.isValid() && index.row() < this->rowCount()) {
            const auto& record = this->recordAt(index.row());
            return record ? QVariant::fromValue(m_view(*record)) : QVariant();
        }
        return RecordTableModel<Record>::data(index, role);
    }

    // Texts are translated when drawn: a language change only repaints.
    void refresh()
    {
        if (this->rowCount() > 0)
            emit this->dataChanged(this->index(0, 0), this->index(this->rowCount() - 1, 0));
    }

private:
    View m_view;
};

// Paints a ReportRowView: the title in bold on the left, the amount in bold on the right and
// the lines below in their tones; texts too long for the row end in "…".
class ReportRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A report list view: rows as tall as their lines, no header, narrow layout at every width.
RecordTableView* makeReportRowView(
    RecordModelBase* model, const QString& objectName, QWidget* parent);

struct Currency;
struct ReportByUser;
struct ReportByCustomer;
struct ReportByDate;

// The rows the report screens share.
namespace reportRows {

// "profit: X" in blue, then ", unpaid: Y" in red when there is an unpaid amount.
ReportLine profitLine(
    std::optional<double> profit, std::optional<double> unpaid, const Currency* currency);
// An employee: name (or `missingName`), total; the e-mail (or e-mail and phone) line, then the
// profit line.
ReportRowView user(const ReportByUser& row, const Currency* currency, const QString& missingName,
    bool emailAndPhone);
// A customer: name (or the walk-in text), total; contact line when there is one; the unpaid
// amount in red when above 0.
ReportRowView customer(const ReportByCustomer& row, const Currency* currency);
// A day: the date (or "-"), total; the profit line.
ReportRowView date(const ReportByDate& row, const Currency* currency);

} // namespace reportRows
