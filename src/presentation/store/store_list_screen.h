#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QPointer>

#include "core/widgets/screen.h"

class CurrentContext;
class CategoryStore;
class SaleStore;
class QMenu;
class QToolButton;
class RecordListBody;
class RecordSearchPage;
class RecordTableView;
class StoreStore;
class StoreTableModel;
class UserStore;
struct StoreModel;

// The stores the signed-in user works in, and the one place where the terminal changes its
// current store. A switch leaves nothing of the previous store's products, customers, orders,
// categories or sale on the terminal, downloads the new store's catalogue, checks the user in
// and restarts the screen tree.
class StoreListScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int restartDelayMsecs = 500;
    // From this width the stores are a table; below it a list.
    static constexpr int desktopWidth = 1100;

    explicit StoreListScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStores();
    void showEmptyText();
    // Asks the back end for the stores; a failure is told in place of an empty list.
    QCoro::Task<void> loadStores(std::optional<bool> save);
    void openSearch();
    void openForm(std::shared_ptr<StoreModel> store);
    void addStore();
    // The store switch; a second one asked for while one runs is ignored.
    QCoro::Task<void> switchStore(std::shared_ptr<StoreModel> store);
    void switchToRow(int row);

    StoreStore& m_storeStore;
    UserStore& m_userStore;
    CurrentContext& m_context;
    SaleStore& m_saleStore;
    CategoryStore& m_categoryStore;
    QToolButton* m_sync;
    QToolButton* m_search;
    QMenu* m_menu;
    QAction* m_profile;
    QAction* m_password;
    QAction* m_logout;
    QToolButton* m_add;
    StoreTableModel* m_model;
    RecordTableView* m_list;
    RecordListBody* m_body;
    QPointer<StoreTableModel> m_results;
    QPointer<RecordSearchPage> m_searchPage;
    bool m_switching = false;
    // The text of the last load's failure, until stores arrive.
    QString m_loadFailure;
};
