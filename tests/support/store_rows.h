#pragma once

#include <optional>
#include <utility>

#include <QTest>
#include <QWidget>

#include "core/widgets/record_list.h"
#include "domain/entities/store.h"

namespace test {

// Where the store list shows a store's row action ("login" or "edit"): none while the store is
// not listed or its row does not offer the action.
inline std::optional<std::pair<RecordTableView*, QPoint>> storeAction(
    QWidget* screen, qint64 storeId, const char* action)
{
    auto* view
        = screen ? screen->findChild<RecordTableView*>(QStringLiteral("storeList")) : nullptr;
    auto* model = view ? dynamic_cast<RecordTableModel<StoreModel>*>(view->model()) : nullptr;
    if (!model || !view->isVisible())
        return std::nullopt;
    const int column = model->columnOf(QString::fromLatin1(action));
    if (column < 0 || view->isColumnHidden(column))
        return std::nullopt;
    auto* delegate = qobject_cast<RowActionDelegate*>(view->itemDelegateForColumn(column));
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->recordAt(row) || model->recordAt(row)->id != storeId)
            continue;
        const QRect cell = view->visualRect(model->index(row, column));
        if ((delegate && !delegate->isShownAt(row)) || cell.isEmpty())
            return std::nullopt;
        return std::make_pair(view, cell.center());
    }
    return std::nullopt;
}

// Clicks the action as the user does; false when the row does not offer it.
inline bool clickStoreAction(QWidget* screen, qint64 storeId, const char* action)
{
    const auto where = storeAction(screen, storeId, action);
    if (where)
        QTest::mouseClick(where->first->viewport(), Qt::LeftButton, {}, where->second);
    return where.has_value();
}

} // namespace test
