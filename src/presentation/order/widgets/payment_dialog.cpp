/*
 * Builds the payment form for a sale or for a later payment: a totals or owed header, one amount
 * field per currency, a note, a radio list of methods and a hidden error line. The two amount
 * fields are linked by primaryChanged and secondaryChanged, which convert through paymentMath at
 * the currencies' rates and set the other field while m_following is up, so the echo does not
 * bounce back; both end in showChange, which counts change against m_owed. The chosen method lives
 * in m_method, set from the remembered entry or a radio. entry reads the result back, and reject
 * refuses to close while confirming() is true.
 */
#include "presentation/order/widgets/payment_dialog.h"

#include <algorithm>
#include <vector>

#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/text_style.h"
#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "domain/entities/store.h"
#include "presentation/order/payment_math.h"
#include "presentation/order/widgets/amount_field.h"
#include "utils/helpers.h"

namespace {

// The ascent of a label's text as drawn, fallback fonts included: a riel amount's "៛" comes
// from a Khmer font that stands higher and reaches lower than the digits' font.
qreal drawnAscent(QLabel* label)
{
    // Applies the style sheet's font before measuring; otherwise the label may still carry the
    // font it had before styling.
    label->ensurePolished();
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // One unlimited line is laid out from the whole text, so its ascent covers every font used to
    // shape it; an invalid line counts as 0.
    return line.isValid() ? line.ascent() : 0.0;
}

// Puts the texts of one row on one baseline: each label is aligned to the top and lowered by
// what its ascent lacks of the tallest one's (centred, a taller line would sit higher).
void alignOnBaseline(const std::vector<QLabel*>& labels)
{
    qreal highest = 0.0;
    for (QLabel* label : labels)
        highest = std::max(highest, drawnAscent(label));
    for (QLabel* label : labels) {
        const QMargins margins = label->contentsMargins();
        // With ascents 14, 14 and 18 the highest is 18: the first two labels get 4 more pixels of
        // top margin and the tallest gets none.
        label->setContentsMargins(margins.left(),
            margins.top() + qRound(highest - drawnAscent(label)), margins.right(),
            margins.bottom());
        // The horizontal part of the alignment is kept and the vertical part becomes top, so the
        // margin alone sets each text's height.
        label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    }
}

} // namespace

PaymentDialog::PaymentDialog(std::shared_ptr<Order> order, const StoreModel* store,
    std::shared_ptr<Currency> primary, std::shared_ptr<Currency> secondary, double prefill,
    std::optional<qint64> methodId, QWidget* parent)
    : PaymentDialog(Kind::sale, std::move(order), store, std::move(primary), std::move(secondary),
        prefill, methodId, nullptr, QString(), parent)
{ }

PaymentDialog* PaymentDialog::later(std::shared_ptr<Order> order, const StoreModel* store,
    std::shared_ptr<Currency> primary, std::shared_ptr<Currency> secondary,
    const PaymentEntry& remembered, QWidget* parent)
{
    // An overpaid order prefills 0, while m_owed in the constructor keeps the raw receivable.
    const double owed = std::max(0.0, order->getReceivable());
    // A remembered method is passed both as the id to mark and as the object itself, so m_method
    // holds it even if no radio matches that id.
    const std::optional<qint64> methodId
        = remembered.method ? remembered.method->id : std::optional<qint64>();
    return new PaymentDialog(Kind::later, std::move(order), store, std::move(primary),
        std::move(secondary), owed, methodId, remembered.method,
        remembered.note.value_or(QString()), parent);
}

PaymentDialog::PaymentDialog(Kind kind, std::shared_ptr<Order> order, const StoreModel* store,
    std::shared_ptr<Currency> primary, std::shared_ptr<Currency> secondary, double prefill,
    std::optional<qint64> methodId, std::shared_ptr<PaymentMethod> method, const QString& note,
    QWidget* parent)
    : ConfirmDialog(new QWidget,
        translate(kind == Kind::sale ? "payment" : "add_payment").toUpper(), translate("submit"),
        parent),
      m_kind(kind), m_order(std::move(order)), m_primary(std::move(primary)),
      m_secondary(std::move(secondary)), m_owed(m_order->getReceivable()),
      m_method(std::move(method))
{
    setObjectName(
        kind == Kind::sale ? QStringLiteral("paymentDialog") : QStringLiteral("addPaymentDialog"));
    // The second currency adds a column to the totals and a second amount field, hence the wider
    // minimum.
    setMinimumWidth(m_secondary ? 560 : 440);
    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built before the note and methods; buildAmounts must run before showChange, which reads the
    // fields and change labels it creates.
    layout->addWidget(kind == Kind::sale ? buildTotals(*m_order, store) : buildOwed());
    layout->addSpacing(10);
    layout->addWidget(buildAmounts(prefill));
    layout->addSpacing(6);
    m_note = new QPlainTextEdit(content);
    m_note->setObjectName(QStringLiteral("paymentNote"));
    m_note->setPlaceholderText(translate("note"));
    m_note->setFixedHeight(64);
    m_note->setPlainText(note);
    layout->addWidget(m_note);
    layout->addSpacing(6);
    layout->addWidget(plainLabel(translate("payment_method"), content));
    layout->addWidget(buildMethods(store, methodId));
    m_error = plainLabel(QString(), content);
    m_error->setObjectName(QStringLiteral("paymentError"));
    m_error->setProperty("fieldError", true);
    m_error->hide();
    layout->addWidget(m_error);

    cancelButton()->setText(translate("close"));
    confirmButton()->setObjectName(QStringLiteral("submitPayment"));
    confirmButton()->setProperty("variant", QStringLiteral("success"));
    // A press on the form's body beside its fields is no reason to take the keyboard from
    // the amount: only a field takes it.
    if (auto* body = findChild<QAbstractScrollArea*>(QStringLiteral("dialogBody")))
        body->setFocusPolicy(Qt::NoFocus);
    // Run once by hand: the fields got their text before their textChanged connections, so the
    // change lines would otherwise start empty.
    showChange();
    m_primaryField->setFocus();
    // Selected so the first digit typed replaces the prefill.
    m_primaryField->selectAll();
}

std::optional<double> PaymentDialog::inSecondary(double amount) const
{
    // A missing primary currency passes no rate; the result is whatever paymentMath::convert gives
    // for the pair.
    return paymentMath::convert(amount, m_primary ? m_primary->rate : std::nullopt,
        m_secondary ? m_secondary->rate : std::nullopt);
}

QString PaymentDialog::secondaryText(std::optional<double> amount) const
{
    if (!amount)
        return QString();
    const std::optional<double> converted = inSecondary(*amount);
    // Empty text both for no amount and for a conversion that fails.
    return converted ? helpers::formatNumberWithoutComma(converted) : QString();
}

QWidget* PaymentDialog::buildTotals(const Order& order, const StoreModel* store)
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("paymentTotals"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(0, 1);
    // The second column converts the amounts as the first shows them, to the cent: the same
    // amounts the second field is filled from, so paying the total shown leaves no change.
    const auto secondaryAmount = [this](std::optional<double> amount) {
        const std::optional<double> converted
            = paymentMath::convert(paymentMath::toCents(amount.value_or(0.0)),
                m_primary ? m_primary->rate : std::nullopt, m_secondary->rate);
        return converted ? helpers::getAmountWithCurrency(converted, m_secondary.get())
                         : QStringLiteral("-");
    };
    int row = 0;
    // Each row's key names its labels ("totalRow_", "primary_", "secondary_" plus key); blue
    // paints the row's name in the accent colour.
    const auto addRow = [&](const char* key, const QString& label, const QString& primaryText,
                            std::optional<double> amount, bool blue = false) {
        auto* name = plainLabel(label, box);
        name->setObjectName(QStringLiteral("totalRow_") + QString::fromLatin1(key));
        if (blue) {
            QPalette palette = name->palette();
            palette.setColor(QPalette::WindowText, roleColor(ColorRole::accent));
            name->setPalette(palette);
        }
        auto* first = plainLabel(primaryText, box, Qt::AlignRight);
        first->setObjectName(QStringLiteral("primary_") + QString::fromLatin1(key));
        grid->addWidget(name, row, 0);
        grid->addWidget(first, row, 1);
        if (m_secondary) {
            auto* second = plainLabel(secondaryAmount(amount), box, Qt::AlignRight);
            second->setObjectName(QStringLiteral("secondary_") + QString::fromLatin1(key));
            second->setMinimumWidth(150);
            second->setContentsMargins(0, 0, 16, 0);
            grid->addWidget(second, row, 2);
            // Aligned per row once all its labels exist, since the margins depend on the tallest
            // of them.
            alignOnBaseline({name, first, second});
        } else {
            alignOnBaseline({name, first});
        }
        ++row;
    };
    const Currency* currency = m_primary.get();
    addRow("subtotal", translate("subtotal"),
        helpers::getAmountWithCurrency(order.subtotal, currency), order.subtotal);
    addRow("discount", translate("discount"),
        helpers::getAmountWithCurrency(order.discount, currency), order.discount);
    // The tax row needs both a tax name and a rate on the store; its label prefers the order's own
    // tax name over the store's.
    if (store && store->taxName && store->taxRate) {
        const QString name = order.taxName.value_or(store->taxName.value_or(QString()));
        addRow("tax", name, order.getFormatedTaxAmount(currency), order.taxAmount);
    }
    addRow("total", translate("total"), helpers::getAmountWithCurrency(order.total, currency),
        order.total);
    // The received row appears only when something above 0 was received, drawn in the accent
    // colour.
    if (order.receivedAmount.value_or(0.0) > 0.0)
        addRow("received_amount", translate("received_amount"),
            helpers::getAmountWithCurrency(order.receivedAmount, currency), order.receivedAmount,
            true);
    return box;
}

QWidget* PaymentDialog::buildOwed()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("paymentTotals"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* name = plainLabel(translate("total"), box);
    // Shows m_owed as it is, not the clamped prefill, so an overpaid order's header can be
    // negative.
    auto* first = plainLabel(helpers::getAmountWithCurrency(m_owed, m_primary.get()), box);
    first->setObjectName(QStringLiteral("primary_owed"));
    row->addWidget(name, 1);
    row->addWidget(first);
    if (m_secondary) {
        const std::optional<double> converted = inSecondary(m_owed);
        auto* second
            = plainLabel(converted ? helpers::getAmountWithCurrency(converted, m_secondary.get())
                                   : QStringLiteral("-"),
                box, Qt::AlignRight);
        second->setObjectName(QStringLiteral("secondary_owed"));
        // As the sale's totals: room for the riel sign, which the fallback face draws wider
        // than it says.
        second->setMinimumWidth(150);
        second->setContentsMargins(0, 0, 16, 0);
        row->addWidget(second);
        alignOnBaseline({name, first, second});
    } else {
        alignOnBaseline({name, first});
    }
    return box;
}

QWidget* PaymentDialog::buildAmounts(double prefill)
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    // Each amount field shows its currency's name as placeholder and is made an amount field by
    // makeAmountField.
    const auto field = [box](const char* name, const QString& text, const Currency* currency) {
        auto* edit = new QLineEdit(text, box);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(currency ? currency->name.value_or(QString()) : QString());
        edit->setMinimumHeight(40);
        setTextStyle(edit, TextStyle::TitleMedium);
        makeAmountField(edit);
        return edit;
    };
    const auto caption = [box](const Currency* currency) {
        return plainLabel(currency ? currency->name.value_or(QString()) : QString(), box);
    };
    m_primaryField
        = field("primaryAmount", helpers::formatNumberWithoutComma(prefill), m_primary.get());
    m_primaryChange = plainLabel(QString(), box);
    m_primaryChange->setObjectName(QStringLiteral("primaryChange"));
    grid->addWidget(caption(m_primary.get()), 0, 0);
    grid->addWidget(m_primaryField, 1, 0);
    grid->addWidget(m_primaryChange, 2, 0);
    // Followed however the text changed: typed, pasted or put back after a scan.
    connect(m_primaryField, &QLineEdit::textChanged, this, &PaymentDialog::primaryChanged);
    if (m_secondary) {
        // The second field starts from the prefill converted; set before its connection, so it
        // fires nothing.
        m_secondaryField = field("secondaryAmount", secondaryText(prefill), m_secondary.get());
        m_secondaryChange = plainLabel(QString(), box);
        m_secondaryChange->setObjectName(QStringLiteral("secondaryChange"));
        grid->addWidget(caption(m_secondary.get()), 0, 1);
        grid->addWidget(m_secondaryField, 1, 1);
        grid->addWidget(m_secondaryChange, 2, 1);
        connect(m_secondaryField, &QLineEdit::textChanged, this, &PaymentDialog::secondaryChanged);
    }
    return box;
}

QWidget* PaymentDialog::buildMethods(const StoreModel* store, std::optional<qint64> methodId)
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("paymentMethods"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_methods = new QButtonGroup(box);
    // Without a store the group stays empty and m_method keeps what the constructor passed.
    if (!store)
        return box;
    const std::vector<std::shared_ptr<PaymentMethod>> methods = store->paymentMethodsWithCash();
    for (size_t i = 0; i < methods.size(); ++i) {
        const std::shared_ptr<PaymentMethod>& method = methods[i];
        auto* radio = new QRadioButton(method->title.value_or(QString()), box);
        radio->setObjectName(QStringLiteral("method_%1").arg(i));
        // Chosen with a press, the method leaves the keyboard with the amount.
        radio->setFocusPolicy(Qt::TabFocus);
        // Only a radio whose method id equals methodId is checked and taken as m_method; the group
        // is exclusive, so a later check unchecks it.
        radio->setChecked(method->id == methodId);
        if (methodId && method->id == methodId)
            m_method = method;
        m_methods->addButton(radio, int(i));
        column->addWidget(radio);
        // Only the radio turned on sets m_method; the one turned off does nothing, so each switch
        // changes it once.
        connect(radio, &QRadioButton::toggled, this, [this, method](bool on) {
            if (on)
                m_method = method;
        });
    }
    return box;
}

void PaymentDialog::primaryChanged(const QString& text)
{
    // Setting the other field fires its textChanged; without this guard the two fields would keep
    // rewriting each other.
    if (m_following)
        return;
    if (m_secondaryField) {
        m_following = true;
        // Text that reads as no number counts as 0, so "abc" fills the second field with 0
        // converted.
        m_secondaryField->setText(secondaryText(FormParts::readNumber(text).value_or(0.0)));
        m_following = false;
    }
    showChange();
}

void PaymentDialog::secondaryChanged(const QString& text)
{
    if (m_following)
        return;
    const std::optional<double> primary
        = paymentMath::convert(FormParts::readNumber(text).value_or(0.0), m_secondary->rate,
            m_primary ? m_primary->rate : std::nullopt);
    m_following = true;
    // A conversion that fails empties the primary field rather than leaving a stale amount.
    m_primaryField->setText(primary ? helpers::formatNumberWithoutComma(primary) : QString());
    m_following = false;
    showChange();
}

void PaymentDialog::showChange()
{
    // Any edit hides the error line; m_error is still null when buildAmounts runs.
    if (m_error)
        m_error->hide();
    const auto line = [](std::optional<double> change, const Currency* currency) {
        return change ? translate("money_change") + QStringLiteral(": ")
                + helpers::getAmountWithCurrency(change, currency)
                      : QString();
    };
    // An unreadable or empty primary field counts as 0 paid, so its change line reflects paying
    // nothing.
    const double paid = FormParts::numberIn(m_primaryField).value_or(0.0);
    m_primaryChange->setText(line(paymentMath::change(paid, m_owed), m_primary.get()));
    if (!m_secondaryField)
        return;
    // What is owed as the totals show it, to the cent, converted: the amount the second field
    // is filled from, so paying it leaves no change.
    const std::optional<double> due = inSecondary(paymentMath::toCents(m_owed));
    // The second change line shows only when both the converted debt and a typed second amount are
    // numbers.
    const std::optional<double> secondaryPaid = FormParts::numberIn(m_secondaryField);
    m_secondaryChange->setText(due && secondaryPaid
            ? line(paymentMath::change(*secondaryPaid, *due), m_secondary.get())
            : QString());
}

void PaymentDialog::reject()
{
    // Escape, the close button and "close" all come here.
    if (confirming())
        return;
    ConfirmDialog::reject();
}

QString PaymentDialog::amountFault() const
{
    const QString primary = FormParts::numberFault(m_primaryField);
    // The primary field's fault comes first; the second field is asked only when the primary one
    // has none.
    return primary.isEmpty() && m_secondaryField ? FormParts::numberFault(m_secondaryField)
                                                 : primary;
}

void PaymentDialog::showAmountError()
{
    const QString fault = amountFault();
    // With no fault the amount is readable, so the message says an amount above 0 is required.
    m_error->setText(fault.isEmpty() ? translate("payment_amount_required") : fault);
    m_error->show();
    showInView(m_error);
}

PaymentEntry PaymentDialog::entry() const
{
    const QString note = m_note->toPlainText();
    // A field with a fault yields no amount, even where numberIn could still read something from
    // it.
    const std::optional<double> amount = FormParts::numberFault(m_primaryField).isEmpty()
        ? FormParts::numberIn(m_primaryField)
        : std::nullopt;
    return {amount, note.isEmpty() ? std::nullopt : std::optional<QString>(note), m_method};
}
