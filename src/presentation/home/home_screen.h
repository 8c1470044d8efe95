#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/screen.h"

class HomeGrid;
class LanguageStore;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class CurrentContext;
class ThemeStore;
class UserStore;

// The start screen of a checked-in staff member: a greeting, the current store with a way to
// switch it, one tile per feature the permissions and the store type allow, and a menu of
// personal and terminal settings.
class HomeScreen : public Screen {
    Q_OBJECT
public:
    // Only a connection flag of false shows the offline band.
    explicit HomeScreen(
        std::optional<bool> hasConnection = std::nullopt, QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    void showTitle();
    void showStore();
    void buildMenu();
    void showGrid();
    QCoro::Task<void> chooseLanguage();
    QCoro::Task<void> showStoreQr();
    QCoro::Task<void> showContact();
    void checkOut();

    ThemeStore& m_themeStore;
    LanguageStore& m_languageStore;
    CurrentContext& m_context;
    UserStore& m_userStore;
    QMenu* m_menu;
    QLabel* m_storeName;
    QPushButton* m_switchStore;
    QVBoxLayout* m_gridHost;
    HomeGrid* m_grid = nullptr;
    QString m_version;
};
