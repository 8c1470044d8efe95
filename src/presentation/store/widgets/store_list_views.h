#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPixmap>
#include <QSet>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "domain/entities/store.h"
#include "domain/repositories/store_repository.h"

class QAbstractScrollArea;

using StoreList = std::vector<std::shared_ptr<StoreModel>>;

namespace storeListText {
// The user's role in the store as the interface names it; "-" without a role.
QString role(const StoreModel& store);
// The store type's label in the interface language; "-" for a type outside the table.
QString storeType(const StoreModel& store);
} // namespace storeListText

// The stores as one model for the wide table (picture, name, role, phone, address, type and the
// login and edit actions) and the narrow list (picture, "name (role)" over the phone, edit).
// The current store's row is green. The search results use it too, their rows the name over
// the phone.
class StoreTableModel final : public RecordTableModel<StoreModel> {
public:
    static constexpr int pictureSide = 50;

    enum class Use { list, search };
    explicit StoreTableModel(Use use, QObject* parent = nullptr);

    void setCurrentId(std::optional<qint64> id);

    QVariant data(const QModelIndex& index, int role) const override;

private:
    QPixmap pictureOf(const StoreModel& store) const;

    std::optional<qint64> m_currentId;
    // Pictures loaded from the back end, by address, and the addresses on their way.
    mutable QHash<QString, QPixmap> m_pictures;
    mutable QSet<QString> m_loading;
};

// Pulling a list down past its top by pullDistance asks for a reload; the release that ends
// the pull does not count as a tap on a row.
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int pullDistance = 80;

    explicit PullToRefresh(QAbstractScrollArea* area);

signals:
    void pulled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* m_area;
    std::optional<int> m_pressY;
};

// Asked before a switch when records made on this terminal still wait for the back end:
// "yes" (Enter) pushes them first, "no" drops them with the previous store's data, closing it
// keeps everything as it is.
class StoreSwitchGuardDialog : public ConfirmDialog {
    Q_OBJECT
public:
    // Says how many records of each kind "No" deletes (a copy of them is kept).
    StoreSwitchGuardDialog(const UnsentRecords& unsent, QWidget* parent);

    // True to push, false to drop, none when closed without an answer.
    QCoro::Task<std::optional<bool>> answer();

private:
    bool m_declined = false;
};
