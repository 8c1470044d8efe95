#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

// The list shape: a model of records under one thin view that serves both the wide table and
// the narrow list, with row actions drawn by a delegate. A list of thousands of rows scrolls
// smoothly because only visible rows are painted; load-more appends rows without a reset.
//
//     m_model = new RecordTableModel<StoreModel>({
//         {QStringLiteral("name"), [] { return translate("name"); },
//             [](const StoreModel& s) { return QVariant(s.name.value_or(QString())); }, true},
//         ...}, this);
//     m_view = new RecordTableView(this);
//     m_view->setModel(m_model);
//     m_view->setNarrow(Responsive::isMobile(width()));
//     connect(m_view, &RecordTableView::rowActivated, this, [this](int row) { ... });

// Extra roles every record model answers.
enum RecordRole {
    // The column's key, for delegates and tests.
    ColumnKeyRole = Qt::UserRole + 1,
};

// What a record model shares with its view: which columns the narrow list and the wide table
// keep.
class RecordModelBase : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    virtual bool shownWhenNarrow(int column) const = 0;
    virtual bool shownWhenWide(int /*column*/) const { return true; }
    virtual int columnOf(const QString& key) const = 0;
    // Headers are texts of the translation tables: call on language change.
    void retranslate();
};

template <class Record> class RecordTableModel : public RecordModelBase {
public:
    using RecordPtr = std::shared_ptr<Record>;
    struct Column {
        QString key; // objectName-like identifier, never shown
        std::function<QString()> title; // translated on every call
        std::function<QVariant(const Record&)> value; // DisplayRole
        bool narrow = false; // kept in the narrow list
        std::function<QVariant(const Record&)> decoration {}; // DecorationRole, optional
        bool wide = true; // kept in the wide table; false for a narrow-only summary column
    };

    explicit RecordTableModel(std::vector<Column> columns, QObject* parent = nullptr)
        : RecordModelBase(parent), m_columns(std::move(columns))
    { }

    void setRecords(std::vector<RecordPtr> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    // The next page of a load-more: rows are inserted, the rows above keep their state.
    void appendRecords(const std::vector<RecordPtr>& records)
    {
        if (records.empty())
            return;
        const int first = static_cast<int>(m_records.size());
        beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
        m_records.insert(m_records.end(), records.begin(), records.end());
        endInsertRows();
    }
    // The same list after a change made in place: rows whose records stayed are refreshed,
    // a record added at the end or taken out anywhere moves only its own row, and only a
    // list changed in another way is reset. A long list keeps its scroll and selection.
    void updateRecords(std::vector<RecordPtr> records)
    {
        const size_t had = m_records.size();
        const size_t has = records.size();
        const auto samePrefix = [&](size_t count) {
            return std::equal(records.begin(), records.begin() + long(count), m_records.begin());
        };
        if (has >= had && samePrefix(had)) {
            refreshRows(0, int(had));
            if (has > had) {
                beginInsertRows({}, int(had), int(has) - 1);
                m_records = std::move(records);
                endInsertRows();
            }
            return;
        }
        if (has + 1 == had) {
            size_t gone = 0;
            while (gone < has && records[gone] == m_records[gone])
                ++gone;
            if (std::equal(records.begin() + long(gone), records.end(),
                    m_records.begin() + long(gone) + 1)) {
                beginRemoveRows({}, int(gone), int(gone));
                m_records = std::move(records);
                endRemoveRows();
                refreshRows(0, int(has));
                return;
            }
        }
        setRecords(std::move(records));
    }
    const RecordPtr& recordAt(int row) const { return m_records.at(static_cast<size_t>(row)); }
    const std::vector<RecordPtr>& records() const { return m_records; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_records.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Column& column = m_columns.at(static_cast<size_t>(index.column()));
        if (role == ColumnKeyRole)
            return column.key;
        // A "n_o" column without a value of its own holds the running number from 1.
        if (column.key == QLatin1String("n_o") && !column.value) {
            if (role == Qt::DisplayRole)
                return index.row() + 1;
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignCenter);
        }
        const RecordPtr& record = recordAt(index.row());
        if (!record)
            return {};
        if (role == Qt::DisplayRole && column.value)
            return column.value(*record);
        if (role == Qt::DecorationRole && column.decoration)
            return column.decoration(*record);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return {};
        const Column& column = m_columns.at(static_cast<size_t>(section));
        if (role == ColumnKeyRole)
            return column.key;
        if (role == Qt::DisplayRole && column.title)
            return column.title();
        return {};
    }
    bool shownWhenNarrow(int column) const override
    {
        return m_columns.at(static_cast<size_t>(column)).narrow;
    }
    bool shownWhenWide(int column) const override
    {
        return m_columns.at(static_cast<size_t>(column)).wide;
    }
    int columnOf(const QString& key) const override
    {
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].key == key)
                return static_cast<int>(i);
        return -1;
    }

private:
    void refreshRows(int first, int count)
    {
        if (count > 0)
            emit dataChanged(index(first, 0), index(first + count - 1, columnCount() - 1));
    }

    std::vector<Column> m_columns;
    std::vector<RecordPtr> m_records;
};

// Draws a row action (an icon button) in its column and reports a click on it; keyboard users
// trigger the same action with Enter on the row through RecordTableView::rowActivated.
class RowActionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowActionDelegate(QIcon icon, QString toolTip, QObject* parent = nullptr);

    void setToolTip(const QString& toolTip) { m_toolTip = toolTip; }
    // Rows where the action cannot run now: drawn disabled, their clicks ignored.
    void setEnabledWhen(std::function<bool(int row)> enabled);
    bool isEnabledAt(int row) const { return !m_enabled || m_enabled(row); }
    // Rows that do not offer the action at all: nothing is drawn, clicks and tips ignored.
    void setShownWhen(std::function<bool(int row)> shown);
    bool isShownAt(int row) const { return !m_shown || m_shown(row); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void triggered(int row);

private:
    QIcon m_icon;
    QString m_toolTip;
    std::function<bool(int row)> m_enabled;
    std::function<bool(int row)> m_shown;
};

// The one view of every list: rows selected whole, grey row lines only, the header hidden and
// the columns not marked narrow dropped in the narrow list. Emits rowActivated on a click,
// double click or Enter; the row may then be read from the model.
class RecordTableView : public QTableView {
    Q_OBJECT
public:
    explicit RecordTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setNarrow(bool narrow);
    // A column sized to its contents (a picture, a short code) instead of sharing the width;
    // the row number column "n_o" always is.
    void fitColumn(const QString& columnKey);
    bool narrow() const { return m_narrow; }
    // Shows and hides the columns again, after a model's answers to shownWhen... changed.
    void applyColumns();
    // Keeps the column with this key hidden in this view in either layout: two views of one
    // model that differ in a column (a list and its search page).
    void leaveOut(const QString& columnKey);
    // Puts an action delegate on the column with this key.
    RowActionDelegate* addRowAction(
        const QString& columnKey, const QIcon& icon, const QString& toolTip);

signals:
    void rowActivated(int row);
    // The last row came into view: the screen loads its next page. Emitted once per row
    // count, so one page is asked for once.
    void endReached();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // A row's BackgroundRole fills the whole row, action cells included: the style sheet's
    // item rule would leave it out.
    void paintEvent(QPaintEvent* event) override;

private:
    void checkEnd();

    bool m_narrow = false;
    int m_endReportedAt = -1;
    QStringList m_leftOut;
};
