/*
 * Builds a read-only grid of labels from a header list and row maps, all in the constructor. The
 * constructor first sets each column's stretch or minimum width, then puts the header labels in
 * grid row 0. For each data row it adds a one-pixel divider spanning all columns, an optional tint
 * behind the row, and one cell per header key. Each body cell is named "cell_row_column", and
 * cellText finds cells by that name, so the names and the layout must agree. After construction
 * the widget keeps only the headers and the row count.
 */
#include "core/widgets/table_widget.h"

#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

// Plain text makes markup in a value show as typed. Word wrap lets a long value make the row
// taller instead of widening its column.
QLabel* cellLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(5, 5, 5, 5);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The divider property is what lets the style sheet colour the line; the code itself only fixes
// its height.
QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setProperty("divider", true);
    return line;
}

// The background of a row in the colour its caller chose.
class RowTint : public QWidget {
public:
    RowTint(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) { }

protected:
    // Fills the whole widget, which the grid stretches over every column of its row.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

} // namespace

QVariant TableWidget::widgetValue(QWidget* widget)
{
    // Stored as QObject*, the type the constructor reads back with value<QObject*>() before
    // casting to QWidget*.
    return QVariant::fromValue(static_cast<QObject*>(widget));
}

TableWidget::TableWidget(std::map<int, ColumnWidth> columnWidths, std::vector<Header> headers,
    const std::vector<QVariantMap>& rows, QWidget* parent)
    : QWidget(parent), m_headers(std::move(headers)), m_rowCount(int(rows.size()))
{
    setObjectName(QStringLiteral("tableWidget"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const int columns = int(m_headers.size());
    for (int column = 0; column < columns; ++column) {
        const auto it = columnWidths.find(column);
        // A column missing from the map gets the default ColumnWidth (fixed 0, flex 1), so it
        // takes an equal share of the free width.
        const ColumnWidth width = it != columnWidths.end() ? it->second : ColumnWidth {};
        if (width.fixed > 0) {
            grid->setColumnMinimumWidth(column, width.fixed);
            grid->setColumnStretch(column, 0);
        } else {
            // Any flex below 1 is raised to stretch 1. Example with three columns and widths {0:
            // pixels(80), 1: share(2)}: column 0 is at least 80 wide with stretch 0, column 1 has
            // stretch 2 and column 2 defaults to 1, so column 1 gets two thirds of what is left.
            grid->setColumnStretch(column, std::max(1, width.flex));
        }
    }

    for (int column = 0; column < columns; ++column) {
        auto* header = cellLabel(m_headers[size_t(column)].value, this);
        header->setProperty("tableHeader", true);
        header->setObjectName(QStringLiteral("header_%1").arg(column));
        const auto it = columnWidths.find(column);
        // The minimum width alone would let a long header widen the column; fixing the header's
        // width holds it to the set size.
        if (it != columnWidths.end() && it->second.fixed > 0)
            header->setFixedWidth(it->second.fixed);
        grid->addWidget(header, 0, column);
    }

    // Row 0 is the header. Each data row then takes two grid rows, divider first and cells second,
    // so data row r lands in grid row 2r+2.
    int gridRow = 1;
    for (int row = 0; row < m_rowCount; ++row) {
        const QVariantMap& values = rows[size_t(row)];
        // The span is at least 1, so a table with no headers still gets a valid span.
        grid->addWidget(separator(this), gridRow++, 0, 1, std::max(columns, 1));
        // The tint shares the cells' grid row. It is created before the cell labels, so they are
        // stacked above it.
        if (const QVariant color = values.value(QStringLiteral("color")); color.isValid()) {
            auto* tint = new RowTint(color.value<QColor>(), this);
            tint->setObjectName(QStringLiteral("rowTint"));
            grid->addWidget(tint, gridRow, 0, 1, std::max(columns, 1));
        }
        for (int column = 0; column < columns; ++column) {
            // A key the row lacks yields an invalid QVariant, and it shows "-" just as a null
            // value does.
            const QVariant value = values.value(m_headers[size_t(column)].key);
            QWidget* cell = nullptr;
            // A value that holds no QObject gives a null pointer here, so it falls through to the
            // text label.
            if (auto* widget = qobject_cast<QWidget*>(value.value<QObject*>()))
                cell = widget;
            else
                cell = cellLabel(
                    value.isValid() && !value.isNull() ? value.toString() : QStringLiteral("-"),
                    this);
            // A widget passed in as a value also has its object name replaced.
            cell->setObjectName(QStringLiteral("cell_%1_%2").arg(row).arg(column));
            grid->addWidget(cell, gridRow, column, Qt::AlignVCenter);
        }
        ++gridRow;
    }
}

QString TableWidget::cellText(int row, int column) const
{
    // Only QLabel children match, so a cell that holds some other widget returns an empty text.
    const auto* cell = findChild<QLabel*>(QStringLiteral("cell_%1_%2").arg(row).arg(column));
    return cell ? cell->text() : QString();
}
