#pragma once

#include "core/widgets/confirm_dialog.h"

class QLineEdit;
class QPushButton;

// The discount of the sale: "flat" or "percentage" and a value. The choice and the text belong
// to the sale screen, which hands them in and takes them back whatever way the dialog ends:
// "ok" applies them to the order, "cancel" puts the choice back to the order's own type, the
// close button leaves the choice as toggled.
class DiscountDialog : public ConfirmDialog {
    Q_OBJECT
public:
    enum class Outcome { closed, cancelled, confirmed };

    DiscountDialog(QString type, const QString& value, QWidget* parent);

    QCoro::Task<Outcome> run();

    const QString& type() const { return m_type; }
    QString value() const;

private:
    void choose(const QString& type);

    QString m_type;
    QPushButton* m_flat;
    QPushButton* m_percentage;
    QLineEdit* m_value;
    bool m_cancelled = false;
};
