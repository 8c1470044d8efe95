#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QScrollArea>
#include <QWidget>

#include "domain/entities/store.h"

class QLabel;

using StoreList = std::vector<std::shared_ptr<StoreModel>>;

namespace storeListText {
// The user's role in the store as the interface names it; "-" without a role.
QString role(const StoreModel& store);
// The store type's label in the interface language; "-" for a type outside the table.
QString storeType(const StoreModel& store);
} // namespace storeListText

// The stores as a table for wide windows; the current store's row is green. Each row switches
// to its store, and offers the store form where the user may update the store.
class StoreTableView : public QWidget {
    Q_OBJECT
public:
    StoreTableView(
        const StoreList& stores, std::optional<qint64> currentId, QWidget* parent = nullptr);

signals:
    void switchRequested(std::shared_ptr<StoreModel> store);
    void editRequested(std::shared_ptr<StoreModel> store);
};

// The stores as a list for narrow windows: tapping an entry switches to its store, pulling
// the list down past its top asks for a reload.
class StoreListView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int pullDistance = 80;

    StoreListView(
        const StoreList& stores, std::optional<qint64> currentId, QWidget* parent = nullptr);

signals:
    void switchRequested(std::shared_ptr<StoreModel> store);
    void editRequested(std::shared_ptr<StoreModel> store);
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_pullHint;
    std::optional<int> m_pressY;
};

// One entry of a store list: picture, title and subtitle; the whole entry takes the tap.
class StoreEntry : public QWidget {
    Q_OBJECT
public:
    StoreEntry(const StoreModel& store, const QString& title, const QString& subtitle, bool current,
        QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
