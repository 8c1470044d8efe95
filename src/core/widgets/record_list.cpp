/*
 * Implements the view side of record lists. RecordTableView shows and hides columns from the
 * model's narrow and wide answers and its own left-out keys. It keeps the "n_o" number column
 * fitted and emits endReached once per row count when scrolled to the bottom. RowActionDelegate
 * draws an icon in place of a cell's text and turns a left click near it into triggered. Column
 * setup needs a model: applyColumns runs on setModel and each reset, while fitColumn and
 * addRowAction look the key up in the model set when they are called.
 */
#include "core/widgets/record_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace {

constexpr int actionIconSize = 22;

// A column sized to its contents measures the rows in view and those nearest them, this many
// in all: a list the back end pages costs the same per page however many it already holds.
constexpr int fittedRowsMeasured = 100;

QRect iconRect(const QRect& cell)
{
    // A 22-pixel square centred in the cell, used both to paint the icon and as the base of the
    // click area, so what is clicked matches what is drawn.
    return QRect(cell.center().x() - actionIconSize / 2, cell.center().y() - actionIconSize / 2,
        actionIconSize, actionIconSize);
}

// The row numbers' column as wide as its header or its widest number, the last row's.
void fitRowNumbers(RecordTableView* view)
{
    auto* records = qobject_cast<RecordModelBase*>(view->model());
    const int column = records ? records->columnOf(QStringLiteral("n_o")) : -1;
    if (column < 0 || view->isColumnHidden(column))
        return;
    // Measured in the style the list is shown in, as a column fitted to its contents is.
    view->ensurePolished();
    // The numbers run from 1 down the rows: the last rows' are the widest, whatever the list
    // holds above them.
    int width = view->horizontalHeader()->sectionSizeHint(column);
    const int rows = records->rowCount();
    // Only the last ten rows are measured: in a 1000-row list, rows 990 to 999 show 991 to 1000,
    // the widest numbers.
    for (int row = std::max(0, rows - 10); row < rows; ++row)
        width = std::max(width, view->sizeHintForIndex(records->index(row, column)).width());
    if (view->showGrid())
        ++width;
    // Set only on change, since row and header signals call this often and each new width would
    // lay the columns out again.
    if (view->columnWidth(column) != width)
        view->setColumnWidth(column, width);
}

} // namespace

void RecordModelBase::retranslate()
{
    // A model without columns emits nothing, as there is no section range to report.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

RowActionDelegate::RowActionDelegate(QIcon icon, QString toolTip, QObject* parent)
    : QStyledItemDelegate(parent), m_icon(std::move(icon)), m_toolTip(std::move(toolTip))
{ }

void RowActionDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // The style draws the cell's background and selection without its text, so the row keeps its
    // look under the icon even where the action is hidden.
    plain.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
    if (!isShownAt(index.row()))
        return;
    const QIcon::Mode mode = isEnabledAt(index.row()) ? QIcon::Normal : QIcon::Disabled;
    m_icon.paint(painter, iconRect(option.rect), Qt::AlignCenter, mode);
}

QSize RowActionDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(56, 48);
}

void RowActionDelegate::setEnabledWhen(std::function<bool(int row)> enabled)
{
    m_enabled = std::move(enabled);
}

void RowActionDelegate::setShownWhen(std::function<bool(int row)> shown)
{
    m_shown = std::move(shown);
}

bool RowActionDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The hit area is the icon grown by 6 pixels each way, 34 by 34. A release on a hidden or
        // disabled action, or outside that area, goes to the base class.
        if (mouse->button() == Qt::LeftButton && isShownAt(index.row()) && isEnabledAt(index.row())
            && iconRect(option.rect).adjusted(-6, -6, 6, 6).contains(mouse->position().toPoint())) {
            emit triggered(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool RowActionDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // With an empty tip or a hidden action, the event falls to the base, which shows the cell's
    // own tool tip if it has one.
    if (event->type() == QEvent::ToolTip && !m_toolTip.isEmpty() && isShownAt(index.row())) {
        QToolTip::showText(event->globalPos(), m_toolTip, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

RecordTableView::RecordTableView(QWidget* parent) : QTableView(parent)
{
    setProperty("recordList", true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(48);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setResizeContentsPrecision(fittedRowsMeasured);
    // Cells in a column with a RowActionDelegate never activate the row, even when the click
    // misses the icon.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click on a row action is that action's, not the row's.
        if (!qobject_cast<RowActionDelegate*>(itemDelegateForColumn(index.column())))
            emit rowActivated(index.row());
    });
}

void RecordTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // A new model starts with no end reported, so its first page can ask for the second.
    m_endReportedAt = -1;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_endReportedAt = -1;
            applyColumns();
        });
        // The scroll range still ends at the old last row until the view lays the rows out:
        // checked before that, a list scrolled to its end would count the inserted page as
        // reached and ask for the one after it by itself.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
            executeDelayedItemsLayout();
            fitRowNumbers(this);
            checkEnd();
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { fitRowNumbers(this); });
        connect(
            model, &QAbstractItemModel::headerDataChanged, this, [this] { fitRowNumbers(this); });
    }
    applyColumns();
}

void RecordTableView::setNarrow(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    applyColumns();
}

void RecordTableView::applyColumns()
{
    auto* records = qobject_cast<RecordModelBase*>(model());
    horizontalHeader()->setVisible(!m_narrow);
    if (!records)
        return;
    // The number column is fixed instead of stretched; fitRowNumbers sets its width.
    if (const int number = records->columnOf(QStringLiteral("n_o")); number >= 0)
        horizontalHeader()->setSectionResizeMode(number, QHeaderView::Fixed);
    for (int column = 0; column < records->columnCount(); ++column)
        setColumnHidden(
            column, m_narrow ? !records->shownWhenNarrow(column) : !records->shownWhenWide(column));
    // Left-out keys are applied after the layout's own choices, so they win in both layouts;
    // unknown keys are skipped.
    for (const QString& key : m_leftOut)
        if (const int column = records->columnOf(key); column >= 0)
            setColumnHidden(column, true);
    fitRowNumbers(this);
}

void RecordTableView::leaveOut(const QString& columnKey)
{
    m_leftOut << columnKey;
    applyColumns();
}

void RecordTableView::fitColumn(const QString& columnKey)
{
    auto* records = qobject_cast<RecordModelBase*>(model());
    // Unknown keys and models that are not RecordModelBase are ignored.
    if (const int column = records ? records->columnOf(columnKey) : -1; column >= 0)
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

RowActionDelegate* RecordTableView::addRowAction(
    const QString& columnKey, const QIcon& icon, const QString& toolTip)
{
    auto* records = qobject_cast<RecordModelBase*>(model());
    const int column = records ? records->columnOf(columnKey) : -1;
    // Returns null when no model is set yet or the key is unknown, so it must be called after
    // setModel.
    if (column < 0)
        return nullptr;
    auto* delegate = new RowActionDelegate(icon, toolTip, this);
    setItemDelegateForColumn(column, delegate);
    // As wide as the icon or the header's text in the current language, whichever is wider.
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    return delegate;
}

void RecordTableView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && currentIndex().isValid()) {
        emit rowActivated(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void RecordTableView::paintEvent(QPaintEvent* event)
{
    if (model() && model()->rowCount() > 0) {
        QPainter painter(viewport());
        // rowAt gives -1 outside the rows. The first row is clamped to 0, and when the bottom edge
        // lies below the last row, the model's last row is used, so a short list fills every row
        // it has.
        const int first = std::max(0, rowAt(0));
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = model()->rowCount() - 1;
        for (int row = first; row <= last; ++row) {
            // Only column 0's BackgroundRole is read. It colours the whole row width before the
            // base class paints the cells over it.
            const QVariant background = model()->index(row, 0).data(Qt::BackgroundRole);
            if (!background.isValid())
                continue;
            painter.fillRect(
                QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)),
                background.value<QBrush>());
        }
    }
    QTableView::paintEvent(event);
}

void RecordTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    checkEnd();
}

void RecordTableView::checkEnd()
{
    if (!model() || model()->rowCount() == 0)
        return;
    const int rows = model()->rowCount();
    // Once reported for this row count, the end stays quiet until rows are added or the model
    // resets, so resting at the bottom asks for one page only.
    if (m_endReportedAt == rows)
        return;
    const QScrollBar* bar = verticalScrollBar();
    // The bottom means the scroll bar at its maximum; a list too short to scroll has maximum 0 and
    // counts as at its end on the first check.
    if (bar->value() < bar->maximum())
        return;
    m_endReportedAt = rows;
    emit endReached();
}
