#include "presentation/order/widgets/payment_dialog.h"

#include <algorithm>
#include <vector>

#include <QButtonGroup>
#include <QGridLayout>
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
    label->ensurePolished();
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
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
        label->setContentsMargins(margins.left(),
            margins.top() + qRound(highest - drawnAscent(label)), margins.right(),
            margins.bottom());
        label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    }
}

} // namespace

PaymentDialog::PaymentDialog(std::shared_ptr<Order> order, const StoreModel* store,
    std::shared_ptr<Currency> primary, std::shared_ptr<Currency> secondary, double prefill,
    std::optional<qint64> methodId, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("payment").toUpper(), translate("submit"), parent),
      m_order(std::move(order)), m_primary(std::move(primary)), m_secondary(std::move(secondary))
{
    setObjectName(QStringLiteral("paymentDialog"));
    setMinimumWidth(m_secondary ? 560 : 440);
    const Order& sale = *m_order;
    m_total = sale.total.value_or(0.0);
    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildTotals(sale, store));
    layout->addSpacing(10);
    layout->addWidget(buildAmounts(prefill));
    layout->addSpacing(6);
    m_note = new QPlainTextEdit(content);
    m_note->setObjectName(QStringLiteral("paymentNote"));
    m_note->setPlaceholderText(translate("note"));
    m_note->setFixedHeight(64);
    layout->addWidget(m_note);
    layout->addSpacing(6);
    layout->addWidget(plainLabel(translate("payment_method"), content));
    layout->addWidget(buildMethods(store, methodId));

    cancelButton()->setText(translate("close"));
    confirmButton()->setObjectName(QStringLiteral("submitPayment"));
    confirmButton()->setProperty("variant", QStringLiteral("success"));
    showChange();
    m_primaryField->setFocus();
    m_primaryField->selectAll();
}

QString PaymentDialog::secondaryText(std::optional<double> amount) const
{
    if (!amount)
        return QString();
    const std::optional<double> converted = paymentMath::convert(*amount,
        m_primary ? m_primary->rate : std::nullopt, m_secondary ? m_secondary->rate : std::nullopt);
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
    if (store && store->taxName && store->taxRate) {
        const QString name = order.taxName.value_or(store->taxName.value_or(QString()));
        addRow("tax", name, order.getFormatedTaxAmount(currency), order.taxAmount);
    }
    addRow("total", translate("total"), helpers::getAmountWithCurrency(order.total, currency),
        order.total);
    if (order.receivedAmount.value_or(0.0) > 0.0)
        addRow("received_amount", translate("received_amount"),
            helpers::getAmountWithCurrency(order.receivedAmount, currency), order.receivedAmount,
            true);
    return box;
}

QWidget* PaymentDialog::buildAmounts(double prefill)
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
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
    connect(m_primaryField, &QLineEdit::textEdited, this, &PaymentDialog::onPrimaryEdited);
    if (m_secondary) {
        m_secondaryField = field("secondaryAmount", secondaryText(prefill), m_secondary.get());
        m_secondaryChange = plainLabel(QString(), box);
        m_secondaryChange->setObjectName(QStringLiteral("secondaryChange"));
        grid->addWidget(caption(m_secondary.get()), 0, 1);
        grid->addWidget(m_secondaryField, 1, 1);
        grid->addWidget(m_secondaryChange, 2, 1);
        connect(m_secondaryField, &QLineEdit::textEdited, this, &PaymentDialog::onSecondaryEdited);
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
    if (!store)
        return box;
    const std::vector<std::shared_ptr<PaymentMethod>> methods = store->paymentMethodsWithCash();
    for (size_t i = 0; i < methods.size(); ++i) {
        const std::shared_ptr<PaymentMethod>& method = methods[i];
        auto* radio = new QRadioButton(method->title.value_or(QString()), box);
        radio->setObjectName(QStringLiteral("method_%1").arg(i));
        radio->setChecked(method->id == methodId);
        if (methodId && method->id == methodId)
            m_method = method;
        m_methods->addButton(radio, int(i));
        column->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this, method] { m_method = method; });
    }
    return box;
}

void PaymentDialog::onPrimaryEdited(const QString& text)
{
    if (m_secondaryField)
        m_secondaryField->setText(secondaryText(FormParts::readNumber(text).value_or(0.0)));
    showChange();
}

void PaymentDialog::onSecondaryEdited(const QString& text)
{
    const std::optional<double> primary
        = paymentMath::convert(FormParts::readNumber(text).value_or(0.0), m_secondary->rate,
            m_primary ? m_primary->rate : std::nullopt);
    m_primaryField->setText(primary ? helpers::formatNumberWithoutComma(primary) : QString());
    showChange();
}

void PaymentDialog::showChange()
{
    const auto line = [](std::optional<double> change, const Currency* currency) {
        return change ? translate("money_change") + QStringLiteral(": ")
                + helpers::getAmountWithCurrency(change, currency)
                      : QString();
    };
    const double paid = FormParts::numberIn(m_primaryField).value_or(0.0);
    m_primaryChange->setText(line(paymentMath::change(paid, m_total), m_primary.get()));
    if (!m_secondaryField)
        return;
    const std::optional<double> due = paymentMath::convert(paymentMath::toCents(m_total),
        m_primary ? m_primary->rate : std::nullopt, m_secondary->rate);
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
    return primary.isEmpty() && m_secondaryField ? FormParts::numberFault(m_secondaryField)
                                                 : primary;
}

PaymentEntry PaymentDialog::entry() const
{
    const QString note = m_note->toPlainText();
    return {FormParts::readNumber(m_primaryField->text()),
        note.isEmpty() ? std::nullopt : std::optional<QString>(note), m_method};
}
