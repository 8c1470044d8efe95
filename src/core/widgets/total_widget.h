#pragma once

#include <vector>

#include <QVariant>
#include <QWidget>

// Label and value rows under a report: the label right-aligned with ": " after it, 15 pixels,
// then the value; both halves of equal width. A QWidget* as key or value is placed as it is.
class TotalWidget : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QVariant key;
        QVariant value;
    };

    explicit TotalWidget(const std::vector<Entry>& entries, QWidget* parent = nullptr);
};
