#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/widgets/screen.h"
#include "core/widgets/svg_icons.h"

class CenteredCard;
class FormStore;
class QPushButton;
class RoundedButtonWidget;
class TextFieldWidget;
class ThemeStore;
class UserStore;

// What the sign-in and registration screens share: the centred card with the product title,
// fields whose icons follow the theme, the main and the text button, the error banner, and the
// move to the store list once the account is signed in. No app bar is drawn above the card.
class AuthScreen : public Screen {
    Q_OBJECT
public:
    ~AuthScreen() override;

protected:
    explicit AuthScreen(QWidget* parent = nullptr);

    // Shows an error banner once the current event is over; an empty text shows nothing.
    void showError(const QString& text);

    // Fields take 25 characters; the identifiers take e-mail addresses up to their longest.
    static constexpr int fieldMaxLength = 25;
    static constexpr int identifierMaxLength = 255;

    TextFieldWidget* addField(const QString& objectName, const char* hintKey, const QString& icon,
        bool obscure = false, int maxLength = fieldMaxLength);
    void addButtons(RoundedButtonWidget* main, QPushButton* text);
    void retranslateFields();
    // Leaves for the store list, every screen beneath removed, once a sign-in has succeeded.
    void enterStoreList();

    UserStore& m_userStore;
    ThemeStore& m_themeStore;
    std::unique_ptr<FormStore> m_formStore;

private:
    struct Field {
        TextFieldWidget* widget;
        const char* hintKey;
        QString icon;
    };

    void refreshIcons();

    CenteredCard* m_body;
    std::vector<Field> m_fields;
    bool m_leaving = false;
};
