/*
 * Builds the discount editor: two buttons choose flat or percentage and a line edit holds the
 * value, inside a ConfirmDialog whose confirm handler asks refusal before the dialog may end as
 * confirmed. choose keeps m_type, the buttons' look and the field's decimal rule in step, so every
 * change of type goes through it. refusal reads the field through FormParts and checks the number
 * against the chosen type and the subtotal handed in. run awaits ask and maps its answer to an
 * Outcome, telling "cancel" apart from other unconfirmed endings by a flag the cancel button sets.
 */
#include "presentation/order/widgets/discount_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/form_parts.h"
#include "presentation/order/widgets/amount_field.h"
#include "utils/helpers.h"
#include "utils/widgets/notification_banner.h"

namespace {

// The two type strings m_type is compared with; a type handed in that is neither leaves both
// buttons unmarked.
const QString flat = QStringLiteral("flat");
const QString percentage = QStringLiteral("percentage");

} // namespace

DiscountDialog::DiscountDialog(QString type, const QString& value, double subtotal, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("discount"), translate("ok"), parent),
      m_type(std::move(type)), m_subtotal(subtotal)
{
    setObjectName(QStringLiteral("discountDialog"));
    setMinimumWidth(300);
    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* types = new QHBoxLayout;
    m_flat = new QPushButton(translate("flat"), content);
    m_flat->setObjectName(QStringLiteral("discountFlat"));
    m_percentage = new QPushButton(translate("percentage"), content);
    m_percentage->setObjectName(QStringLiteral("discountPercentage"));
    for (QPushButton* button : {m_flat, m_percentage}) {
        button->setAutoDefault(false);
        button->setMinimumHeight(40);
        types->addWidget(button, 1);
    }
    layout->addLayout(types);
    layout->addSpacing(10);
    m_value = new QLineEdit(value, content);
    m_value->setObjectName(QStringLiteral("discountValue"));
    m_value->setPlaceholderText(translate("discount"));
    makeAmountField(m_value);
    layout->addWidget(m_value);

    confirmButton()->setProperty("variant", QStringLiteral("success"));
    connect(m_flat, &QPushButton::clicked, this, [this] { choose(flat); });
    connect(m_percentage, &QPushButton::clicked, this, [this] { choose(percentage); });
    // The flag lets run tell "cancel" from Escape or the close button, which also come back
    // unconfirmed.
    connect(cancelButton(), &QPushButton::clicked, this, [this] { m_cancelled = true; });
    // The handler answers true only when refusal finds nothing; a refused value is answered false
    // after its message is shown.
    setConfirmHandler([this]() -> QCoro::Task<bool> {
        const QString reason = refusal();
        if (!reason.isEmpty())
            showErrorMessage(this, reason);
        co_return reason.isEmpty();
    });
    // Applies the handed-in type so the buttons and the field's decimal rule match it from the
    // first paint.
    choose(m_type);
    m_value->setFocus();
}

QString DiscountDialog::refusal() const
{
    // A malformed number is reported before any range check, so its own message wins.
    const QString fault = FormParts::numberFault(m_value);
    if (!fault.isEmpty())
        return fault;
    const std::optional<double> typed = FormParts::numberIn(m_value);
    // A field with no number and no fault is not refused here.
    if (!typed)
        return QString();
    const double amount = *typed;
    if (m_type == percentage && (amount < 0 || amount > 100))
        return translate("discount_percentage_range");
    // A negative flat value is refused as well; both sides pass through helpers::roundToCents
    // before they are compared.
    if (m_type == flat
        && (amount < 0 || helpers::roundToCents(amount) > helpers::roundToCents(m_subtotal)))
        return translate("discount_above_subtotal");
    return QString();
}

void DiscountDialog::choose(const QString& type)
{
    m_type = type;
    // A percentage is whole: its point cannot be typed, and one already there is refused.
    FormParts::numberField(m_value, {.decimals = m_type != percentage});
    for (QPushButton* button : {m_flat, m_percentage}) {
        const bool chosen = (button == m_flat ? flat : percentage) == m_type;
        button->setProperty("variant", chosen ? QStringLiteral("success") : QStringLiteral("text"));
        button->setProperty("selected", chosen);
        // Unpolish then polish makes the style sheet read the changed dynamic properties again;
        // without it the buttons keep their old look.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

QString DiscountDialog::value() const
{
    return m_value->text();
}

QCoro::Task<DiscountDialog::Outcome> DiscountDialog::run()
{
    QPointer<DiscountDialog> self(this);
    const bool confirmed = co_await ask();
    // When the dialog was destroyed during ask, self is null and the answer is closed without
    // touching m_cancelled.
    if (!self || !confirmed)
        co_return self&& m_cancelled ? Outcome::cancelled : Outcome::closed;
    co_return Outcome::confirmed;
}
