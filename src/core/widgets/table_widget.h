#pragma once

#include <map>
#include <vector>

#include <QString>
#include <QVariantMap>
#include <QWidget>

// The data table of the wide list screens. Rows are maps from a column key to a value: a
// missing value shows "-", a QWidget* is placed as it is, anything else shows its text form;
// a row's "color" entry tints the whole row. Rows are separated by grey lines only.
class TableWidget : public QWidget {
    Q_OBJECT
public:
    struct Header {
        QString key;
        QString value;
    };
    // A fixed width in pixels, or a share of the width left by the fixed columns.
    struct ColumnWidth {
        int fixed = 0;
        int flex = 1;
        static ColumnWidth pixels(int width) { return {width, 0}; }
        static ColumnWidth share(int flex) { return {0, flex}; }
    };

    TableWidget(std::map<int, ColumnWidth> columnWidths, std::vector<Header> headers,
        const std::vector<QVariantMap>& rows, QWidget* parent = nullptr);

    // The text shown in a body cell (row and column counted from 0), for widgets the empty text.
    QString cellText(int row, int column) const;
    int rowCount() const { return m_rowCount; }

    // A cell value that is a widget.
    static QVariant widgetValue(QWidget* widget);

private:
    std::vector<Header> m_headers;
    int m_rowCount = 0;
};
