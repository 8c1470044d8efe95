#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/screen.h"

class CurrencyStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class CurrentContext;
class StoreStore;
class TextFieldWidget;

// The current store's settings kept by the back end: currencies, the daily report's time,
// receipt switches, tax and bank details.
class SettingScreen : public Screen {
    Q_OBJECT
public:
    explicit SettingScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void showCurrencies();
    void showClearButton();
    QCoro::Task<void> pickTime();
    QCoro::Task<void> save();

    CurrencyStore& m_currencies;
    StoreStore& m_stores;
    CurrentContext& m_context;
    QPushButton* m_save;
    QLabel* m_generalTitle;
    QLabel* m_taxTitle;
    QLabel* m_bankTitle;
    QComboBox* m_primary;
    QComboBox* m_secondary;
    QLabel* m_primaryLabel;
    QLabel* m_secondaryLabel;
    TextFieldWidget* m_reportAt;
    QToolButton* m_clearTime;
    QCheckBox* m_autoPrint;
    QCheckBox* m_showPrintOption;
    QLabel* m_taxTypeLabel;
    QComboBox* m_taxType;
    TextFieldWidget* m_taxName;
    TextFieldWidget* m_taxRate;
    QLabel* m_taxDescriptionLabel;
    QPlainTextEdit* m_taxDescription;
    // The description's typing limit; a longer stored text raises it to its own length.
    int m_taxDescriptionLimit = 1000;
    TextFieldWidget* m_bankName;
    TextFieldWidget* m_bankAccountName;
    TextFieldWidget* m_bankAccountNumber;

    std::optional<QString> m_primaryChoice;
    std::optional<QString> m_secondaryChoice;
};
