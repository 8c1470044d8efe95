/*
 * Edits the sale's note and whether the receipt shows it, inside a ConfirmDialog. Nothing waits
 * for the confirm button: the switch's toggled signal is forwarded as showInReceiptToggled, and
 * each change of the text emits noteEdited with the whole text, so the listener holds the note as
 * it is typed. The cancel button empties the editor and emits an empty note, leaving the switch as
 * it is.
 */
#include "presentation/order/widgets/order_note_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"

OrderNoteDialog::OrderNoteDialog(const QString& note, bool showInReceipt, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("note"), translate("confirm"), parent)
{
    setObjectName(QStringLiteral("orderNoteDialog"));
    setMinimumWidth(400);
    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* switchRow = new QHBoxLayout;
    auto* label = new QLabel(translate("show_in_receipt"), content);
    m_show = new QCheckBox(content);
    m_show->setObjectName(QStringLiteral("showInReceipt"));
    m_show->setProperty("variant", QStringLiteral("switch"));
    m_show->setChecked(showInReceipt);
    switchRow->addWidget(label, 1);
    switchRow->addWidget(m_show);
    layout->addLayout(switchRow);
    layout->addSpacing(10);
    m_note = new QPlainTextEdit(note, content);
    m_note->setObjectName(QStringLiteral("orderNote"));
    m_note->setPlaceholderText(translate("note"));
    m_note->setFixedHeight(120);
    layout->addWidget(m_note);
    cancelButton()->setProperty("variant", QStringLiteral("red"));

    // A signal-to-signal connection: the switch's state leaves the dialog the moment it flips.
    connect(m_show, &QCheckBox::toggled, this, &OrderNoteDialog::showInReceiptToggled);
    connect(m_note, &QPlainTextEdit::textChanged, this,
        [this] { emit noteEdited(m_note->toPlainText()); });
    connect(cancelButton(), &QPushButton::clicked, this, [this] {
        m_note->clear();
        emit noteEdited(QString());
    });
    m_note->setFocus();
    // Focus goes to the note with the cursor after its last character, so typing carries on from
    // the end.
    m_note->moveCursor(QTextCursor::End);
}

QString OrderNoteDialog::note() const
{
    return m_note->toPlainText();
}
