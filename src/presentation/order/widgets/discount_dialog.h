#pragma once

#include "core/widgets/confirm_dialog.h"

class QLineEdit;
class QPushButton;

// The discount of the sale: "flat" or "percentage" and a value. The choice and the text belong
// to the sale screen, which hands them in and takes them back whatever way the dialog ends:
// "ok" applies them to the order, "cancel" puts the choice back to the order's own type, the
// close button leaves the choice as toggled. "ok" refuses, with a message, a percentage outside
// 0-100 and a flat discount above the subtotal.
class DiscountDialog : public ConfirmDialog {
    Q_OBJECT
public:
    enum class Outcome { closed, cancelled, confirmed };

    DiscountDialog(QString type, const QString& value, double subtotal, QWidget* parent);

    QCoro::Task<Outcome> run();

    const QString& type() const { return m_type; }
    QString value() const;

private:
    void choose(const QString& type);

    // The reason the value is refused, empty when it is not.
    QString refusal() const;

    QString m_type;
    double m_subtotal = 0.0;
    QPushButton* m_flat;
    QPushButton* m_percentage;
    QLineEdit* m_value;
    bool m_cancelled = false;
};
