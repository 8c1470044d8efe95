#pragma once

#include <memory>

#include "core/widgets/confirm_dialog.h"
#include "domain/entities/order.h"

class QLineEdit;

// Changes the quantity and note of one cart line, or takes the line out. The quantity comes
// from the field, its arrows or the number pad beside it (on windows of 850 px and wider).
// Confirm (or Enter) applies what the field holds: a text that is no number counts as 1, any
// number is taken as it is, 0 and below included.
class CartLineDialog : public ConfirmDialog {
    Q_OBJECT
public:
    enum class Outcome { closed, confirmed, removed };

    CartLineDialog(const OrderItem& line, bool withPad, QWidget* parent);

    // Opens the dialog and ends when it closes.
    QCoro::Task<Outcome> run();

    // The quantity confirm applies.
    double quantity() const;
    QString note() const;

private:
    // False, with the reason shown, while the quantity cannot be taken.
    bool check();
    void step(int by);

    QLineEdit* m_quantity;
    QLineEdit* m_note;
    bool m_removed = false;
};
