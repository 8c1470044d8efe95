#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/confirm_dialog.h"

class LanguageStore;

// The supported languages, the one in use in green. A choice closes the dialog and answers its
// code; the caller then switches the interface.
class LanguageDialog : public ConfirmDialog {
    Q_OBJECT
public:
    LanguageDialog(const LanguageStore& languageStore, QWidget* parent);

    // The chosen language's code; none when the dialog was closed without a choice.
    QCoro::Task<std::optional<QString>> choose();

private:
    std::optional<QString> m_chosen;
};

// The support contacts set when the program was built.
class ContactDialog : public ConfirmDialog {
    Q_OBJECT
public:
    explicit ContactDialog(QWidget* parent);
};

// A dialog that only shows its content, with a close button.
class ShowDialog : public ConfirmDialog {
    Q_OBJECT
public:
    ShowDialog(QWidget* content, const QString& title, QWidget* parent);
};
