#pragma once

#include "core/widgets/confirm_dialog.h"

class QCheckBox;
class QPlainTextEdit;

// The note of the sale and whether the receipt shows it. Both reach the order as they are
// changed; "cancel" empties the note (the switch stays), "confirm" only closes.
class OrderNoteDialog : public ConfirmDialog {
    Q_OBJECT
public:
    OrderNoteDialog(const QString& note, bool showInReceipt, QWidget* parent);

    QString note() const;

signals:
    void noteEdited(const QString& note);
    void showInReceiptToggled(bool on);

private:
    QCheckBox* m_show;
    QPlainTextEdit* m_note;
};
