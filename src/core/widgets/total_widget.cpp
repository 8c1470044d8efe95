/*
 * Lays out entries as a two-column grid, one grid row per entry in order, key in column 0 and
 * value in column 1. Each side is either a widget passed in or a label made from the value's text.
 */
#include "core/widgets/total_widget.h"

#include <QGridLayout>
#include <QLabel>

#include "core/widgets/plain_label.h"

namespace {

QWidget* asWidget(const QVariant& value)
{
    // A value that holds no QObject gives null, and the caller then makes a label.
    return qobject_cast<QWidget*>(value.value<QObject*>());
}

} // namespace

TotalWidget::TotalWidget(const std::vector<Entry>& entries, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("totalWidget"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(15);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const Entry& entry : entries) {
        QWidget* key = asWidget(entry.key);
        if (!key)
            key = plainLabel(entry.key.toString() + QStringLiteral(": "), this, Qt::AlignRight);
        QWidget* value = asWidget(entry.value);
        if (!value)
            value = plainLabel(entry.value.toString(), this);
        // Names are indexed by entry position, so they count from 0.
        key->setObjectName(QStringLiteral("totalKey_%1").arg(row));
        value->setObjectName(QStringLiteral("totalValue_%1").arg(row));
        grid->addWidget(key, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
}
