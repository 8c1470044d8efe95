#pragma once

#include <optional>

#include <QWidget>

class AppBar;
class HomeGrid;
class LanguageStore;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class StoreStore;
class ThemeStore;
class UserStore;

// The start screen of a checked-in staff member: a greeting, the current store with a way to
// switch it, one tile per feature the permissions and the store type allow, and a menu of
// personal and terminal settings.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    // Only a connection flag of false shows the offline band.
    explicit HomeScreen(
        std::optional<bool> hasConnection = std::nullopt, QWidget* parent = nullptr);

    HomeGrid* grid() const { return m_grid; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    QPushButton* switchStoreButton() const { return m_switchStore; }
    QLabel* storeName() const { return m_storeName; }
    QString title() const;
    bool showsOfflineBand() const { return m_offlineBand != nullptr; }
    const QString& versionText() const { return m_version; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void showTitle();
    void showStore();
    void buildMenu();
    void showGrid();
    void push(const QString& route);
    void openLanguageDialog();
    void openStoreQr();
    void openContact();
    void checkOut();

    ThemeStore& m_themeStore;
    LanguageStore& m_languageStore;
    StoreStore& m_storeStore;
    UserStore& m_userStore;
    AppBar* m_appBar;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QWidget* m_offlineBand = nullptr;
    QLabel* m_storeName;
    QPushButton* m_switchStore;
    QVBoxLayout* m_gridHost;
    HomeGrid* m_grid = nullptr;
    QString m_version;
};
