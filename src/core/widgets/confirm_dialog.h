#pragma once

#include <functional>
#include <optional>

#include <QDialog>

class QLabel;
class QPushButton;

// A confirmation: title with a close button, the caller's content, then "cancel" and the
// confirm button. The callbacks do all the work, closing the dialog included; Escape closes it
// without calling either.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget* content, std::function<void()> onCancel, std::function<void()> onConfirm,
        std::optional<QString> title, std::optional<QString> confirmText, QWidget* parent);

    QString titleText() const;
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    QLabel* m_title;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

// Opens the confirmation and returns at once.
ConfirmDialog* customConfirm(QWidget* content, QWidget* parent, std::function<void()> onCancel,
    std::function<void()> onConfirm, std::optional<QString> title = std::nullopt,
    std::optional<QString> confirmText = std::nullopt);
