/*
 * Builds the dialog that edits one cart line's quantity and note, or takes the line out. The
 * quantity field has arrow buttons and, when withPad is set, a number pad beside it; the pad's
 * changes become the field's text, and the field's text changes are pushed back to the pad.
 * Confirm runs check(), which refuses a quantity with a fault and shows the reason. run() awaits
 * ask() and turns the result and the m_removed flag into an Outcome. After a confirmed outcome the
 * caller reads quantity() and note().
 */
#include "presentation/order/widgets/cart_line_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/numeric_keyboard.h"
#include "core/widgets/svg_icons.h"
#include "presentation/order/widgets/amount_field.h"
#include "utils/helpers.h"
#include "utils/widgets/notification_banner.h"

namespace {

// Side, in pixels, of the square number pad.
constexpr int padSize = 200;

} // namespace

CartLineDialog::CartLineDialog(const OrderItem& line, bool withPad, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("change_quantity"), translate("confirm"), parent)
{
    setObjectName(QStringLiteral("cartLineDialog"));
    // The pad takes padSize pixels plus 20 of spacing beside the column, so the dialog is wider
    // with it.
    setMinimumWidth(withPad ? 500 : 360);
    QWidget* content = this->content();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);

    auto* quantityRow = new QHBoxLayout;
    auto* minus = new QToolButton(content);
    minus->setObjectName(QStringLiteral("lineMinus"));
    minus->setIcon(AppIcons::icon(QStringLiteral("arrow_left")));
    m_quantity = new QLineEdit(content);
    m_quantity->setObjectName(QStringLiteral("lineQuantity"));
    // A line may go below zero: goods taken back.
    FormParts::numberField(m_quantity, {.negative = true});
    FormParts::showNumber(m_quantity, line.quantity);
    // Read after showNumber so the pad starts from the same formatted text the field shows.
    const QString quantityText = m_quantity->text();
    m_quantity->setPlaceholderText(translate("quantity"));
    m_quantity->setAlignment(Qt::AlignCenter);
    selectAllOnClick(m_quantity);
    auto* plus = new QToolButton(content);
    plus->setObjectName(QStringLiteral("linePlus"));
    plus->setIcon(AppIcons::icon(QStringLiteral("arrow_right")));
    quantityRow->addWidget(minus);
    quantityRow->addWidget(m_quantity, 1);
    quantityRow->addWidget(plus);
    column->addLayout(quantityRow);
    column->addSpacing(20);

    m_note = new QLineEdit(line.note.value_or(QString()), content);
    m_note->setObjectName(QStringLiteral("lineNote"));
    m_note->setPlaceholderText(translate("note"));
    selectAllOnClick(m_note);
    column->addWidget(m_note);
    column->addSpacing(15);

    auto* remove = new QPushButton(translate("remove_from_cart"), content);
    remove->setObjectName(QStringLiteral("removeLine"));
    AppIcons::setButtonIcon(remove, QStringLiteral("delete"));
    remove->setProperty("variant", QStringLiteral("red"));
    remove->setAutoDefault(false);
    column->addWidget(remove, 0, Qt::AlignHCenter);
    column->addStretch();
    row->addLayout(column, 1);

    if (withPad) {
        row->addSpacing(20);
        auto* pad = new NumericKeyboard(quantityText, content);
        pad->setFixedSize(padSize, padSize);
        row->addWidget(pad, 0, Qt::AlignTop);
        // Each change on the pad replaces the whole field text.
        connect(pad, &NumericKeyboard::changed, m_quantity, &QLineEdit::setText);
        // The pad and the keyboard (and the arrows) edit the one text.
        connect(m_quantity, &QLineEdit::textChanged, pad, &NumericKeyboard::setText);
    }

    connect(minus, &QToolButton::clicked, this, [this] { step(-1); });
    connect(plus, &QToolButton::clicked, this, [this] { step(1); });
    // The flag is set before reject() so run() can tell a removal from a plain close; both reach
    // it as "not confirmed".
    connect(remove, &QPushButton::clicked, this, [this] {
        m_removed = true;
        reject();
    });
    // Focus plus a full selection: the first key typed replaces the line's current quantity.
    m_quantity->setFocus();
    m_quantity->selectAll();
    // Confirm is answered with check(), so a quantity with a fault shows its reason and gives
    // false.
    setConfirmHandler([this]() -> QCoro::Task<bool> { co_return check(); });
}

bool CartLineDialog::check()
{
    // An empty fault text means the field holds a number that may be taken.
    const QString fault = FormParts::numberFault(m_quantity);
    if (!fault.isEmpty())
        showErrorMessage(this, fault);
    return fault.isEmpty();
}

double CartLineDialog::quantity() const
{
    // A text that reads as no number counts as 1: an empty field gives 1.0.
    return FormParts::numberIn(m_quantity).value_or(1.0);
}

QString CartLineDialog::note() const
{
    return m_note->text();
}

void CartLineDialog::step(int by)
{
    // An unreadable text counts as 0 here, so plus on an empty field gives 1.
    const double value = FormParts::numberIn(m_quantity).value_or(0.0);
    // The minus arrow never steps from 1 or below: 3 becomes 2, but 1 and 0.5 stay, and a typed -2
    // is not lowered further.
    if (by < 0 && value <= 1)
        return;
    m_quantity->setText(helpers::formatNumberWithoutComma(value + by));
}

QCoro::Task<CartLineDialog::Outcome> CartLineDialog::run()
{
    // The dialog may be destroyed while ask() is awaited; the guard keeps m_removed from being
    // read on a dead object.
    QPointer<CartLineDialog> self(this);
    const bool confirmed = co_await ask();
    if (!self)
        co_return Outcome::closed;
    if (confirmed)
        co_return Outcome::confirmed;
    // Not confirmed: removed only when the remove button set the flag, otherwise a plain close.
    co_return m_removed ? Outcome::removed : Outcome::closed;
}
