#pragma once

#include <memory>
#include <optional>

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class AppBar;
class CategoryStore;
class OrderStore;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class StoreSearchPage;
class StoreStore;
class UserStore;
struct StoreModel;

// Asked before a switch when records made on this terminal still wait for the back end:
// true pushes them first, false drops them with the previous store's data, none (the dialog
// closed) keeps everything as it is.
class StoreSwitchGuardDialog : public QDialog {
    Q_OBJECT
public:
    explicit StoreSwitchGuardDialog(QWidget* parent = nullptr);

    const std::optional<bool>& answer() const { return m_answer; }
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }

private:
    std::optional<bool> m_answer;
    QPushButton* m_yes;
    QPushButton* m_no;
};

// The stores the signed-in user works in, and the one place where the terminal changes its
// current store. A switch leaves nothing of the previous store's products, customers, orders,
// categories or sale on the terminal, downloads the new store's catalogue, checks the user in
// and restarts the screen tree.
class StoreListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int restartDelayMsecs = 500;

    explicit StoreListScreen(QWidget* parent = nullptr);

    // The store switch; a second one asked for while one runs is ignored.
    QCoro::Task<void> switchStore(std::shared_ptr<StoreModel> store);
    bool switching() const { return m_switching; }

    QToolButton* syncButton() const { return m_sync; }
    QToolButton* searchButton() const { return m_search; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* userMenu() const { return m_menu; }
    QToolButton* addButton() const { return m_add; }
    StoreSearchPage* searchPage() const { return m_searchPage; }
    StoreSwitchGuardDialog* guardDialog() const { return m_guard; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void showStores();
    void openSearch();
    void openForm(std::shared_ptr<StoreModel> store);
    void addStore();
    void placeAddButton();
    void push(const QString& route);
    // The guard's answer; none when it was closed without one.
    QCoro::Task<std::optional<bool>> askToPush();

    StoreStore& m_storeStore;
    UserStore& m_userStore;
    OrderStore& m_orderStore;
    CategoryStore& m_categoryStore;
    AppBar* m_appBar;
    QToolButton* m_sync;
    QToolButton* m_search;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QToolButton* m_add;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    StoreSearchPage* m_searchPage = nullptr;
    QPointer<StoreSwitchGuardDialog> m_guard;
    bool m_switching = false;
};

// The search over the loaded stores: rows whose name or phone holds the typed text, recomputed
// at each keystroke without any request.
class StoreSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit StoreSearchPage(StoreStore& storeStore, QWidget* parent = nullptr);

    QLineEdit* queryField() const { return m_query; }
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* backButton() const { return m_back; }
    // The stores listed now, in order.
    const std::vector<std::shared_ptr<StoreModel>>& results() const { return m_results; }

signals:
    void storeChosen(std::shared_ptr<StoreModel> store);
    void closed();

private:
    void showResults();

    StoreStore& m_storeStore;
    QToolButton* m_back;
    QLineEdit* m_query;
    QToolButton* m_clear;
    QVBoxLayout* m_list;
    QWidget* m_listHost;
    std::vector<std::shared_ptr<StoreModel>> m_results;
};
