/*
 * Builds the content of a dialog for putting a product into the cart: one clickable row per sale
 * variant, a quantity field with step buttons, and a note box. The chosen variant lives in
 * m_chosen, which the radio group's clicks update, whether the radio itself or its row (through
 * eventFilter) was pressed. Pressing "add" runs check(), which fills m_line only when every input
 * passes; line() is meant to be read after that.
 */
#include "presentation/order/widgets/add_to_cart_dialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/currency.h"
#include "presentation/order/widgets/amount_field.h"
#include "utils/helpers.h"
#include "utils/widgets/notification_banner.h"

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    return line;
}

QString variantKey(const std::shared_ptr<Variant>& variant)
{
    return variant && variant->uuid ? *variant->uuid : QString();
}

} // namespace

AddToCartDialog::AddToCartDialog(const Product& product,
    std::vector<std::shared_ptr<Variant>> saleVariants, std::shared_ptr<Variant> chosen,
    const Currency* currency, QWidget* parent)
    : ConfirmDialog(new QWidget, product.name.value_or(QString()), translate("add"), parent),
      m_variants(std::move(saleVariants)), m_chosen(std::move(chosen)),
      m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("addToCartDialog"));
    setMinimumWidth(400);
    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(divider(content));
    auto* variantsLabel = new QLabel(translate("variants"), content);
    layout->addWidget(variantsLabel);
    for (size_t i = 0; i < m_variants.size(); ++i) {
        const auto& variant = m_variants[i];
        // The whole row chooses the variant, not only the round button.
        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("variantRow_%1").arg(i));
        row->setCursor(Qt::PointingHandCursor);
        // eventFilter reads this index back to find the row's radio; it equals the button's id in
        // the group.
        row->setProperty("variantIndex", int(i));
        row->installEventFilter(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* radio = new QRadioButton(variant->name.value_or(QString()), row);
        radio->setObjectName(QStringLiteral("variant_%1").arg(i));
        // Only pressed: a tap leaves the keyboard with the quantity (Tab still reaches it).
        radio->setFocusPolicy(Qt::TabFocus);
        // Preselects the radio whose variant matches the one passed in by uuid; a variant without
        // a uuid gives an empty key.
        radio->setChecked(m_chosen && variantKey(variant) == variantKey(m_chosen));
        m_group->addButton(radio, int(i));
        QLabel* price = plainLabel(helpers::getPriceWithCurrency(variant->price, currency), row);
        price->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(radio);
        rowLayout->addStretch();
        rowLayout->addWidget(price);
        layout->addWidget(row);
    }
    // Ids were given as indexes into m_variants at addButton, so the id picks the clicked variant
    // directly.
    connect(m_group, &QButtonGroup::idClicked, this,
        [this](int id) { m_chosen = m_variants[size_t(id)]; });

    layout->addWidget(divider(content));
    layout->addWidget(new QLabel(translate("quantity"), content));
    auto* quantityRow = new QHBoxLayout;
    auto* minus = new QToolButton(content);
    minus->setObjectName(QStringLiteral("quantityMinus"));
    minus->setIcon(AppIcons::icon(QStringLiteral("arrow_left")));
    m_quantity = new QLineEdit(QStringLiteral("1"), content);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    // It takes what is typed, a minus too, which "add" then answers; a tap selects its text, so
    // that what is typed next replaces it.
    FormParts::numberField(m_quantity, {.negative = true, .decimals = true});
    selectAllOnClick(m_quantity);
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setPlaceholderText(translate("quantity"));
    auto* plus = new QToolButton(content);
    plus->setObjectName(QStringLiteral("quantityPlus"));
    plus->setIcon(AppIcons::icon(QStringLiteral("arrow_right")));
    quantityRow->addWidget(minus);
    quantityRow->addWidget(m_quantity, 1);
    quantityRow->addWidget(plus);
    layout->addLayout(quantityRow);
    connect(minus, &QToolButton::clicked, this, [this] { step(-1); });
    connect(plus, &QToolButton::clicked, this, [this] { step(1); });

    layout->addWidget(divider(content));
    layout->addWidget(new QLabel(translate("note"), content));
    m_note = new QPlainTextEdit(content);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setFixedHeight(70);
    layout->addWidget(m_note);
    layout->addSpacing(10);

    // Returning false from check() keeps the dialog open with its banner shown.
    setConfirmHandler([this]() -> QCoro::Task<bool> { co_return check(); });
}

bool AddToCartDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only a release counts, so a press that is dragged off the row and let go elsewhere chooses
    // nothing.
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant index = watched->property("variantIndex");
        if (index.isValid()) {
            // click() emits idClicked as a real press would, which is what updates m_chosen.
            if (QAbstractButton* radio = m_group->button(index.toInt()))
                radio->click();
            // The row's release is consumed; objects without a variantIndex go on to the base
            // filter.
            return true;
        }
    }
    return ConfirmDialog::eventFilter(watched, event);
}

QString AddToCartDialog::quantityText() const
{
    return m_quantity->text();
}

void AddToCartDialog::step(int by)
{
    // An empty or unreadable field counts as 0, so plus then gives 1.
    const double value = FormParts::numberIn(m_quantity).value_or(0.0);
    // Minus stops at 1 or below: 1 stays 1, but 1.5 steps down to 0.5, which check() still
    // accepts.
    if (by < 0 && value <= 1)
        return;
    m_quantity->setText(helpers::formatNumberWithoutComma(value + by));
}

bool AddToCartDialog::check()
{
    // Checks run in order: a variant first, then the field's own fault text, then that the number
    // is above 0.
    if (!m_chosen) {
        showErrorMessage(this, translate("Please select variant"));
        return false;
    }
    const QString fault = FormParts::numberFault(m_quantity);
    if (!fault.isEmpty()) {
        showErrorMessage(this, fault);
        return false;
    }
    // A minus passes numberField, so -2 reaches here and is refused as not above 0.
    const double quantity = FormParts::numberIn(m_quantity).value_or(0.0);
    if (quantity <= 0) {
        showErrorMessage(this, translate("quantity_greater_than_zero"));
        return false;
    }
    const QString note = m_note->toPlainText();
    // An empty note is stored as no note at all; m_line changes only on this success path, so a
    // refused attempt leaves the previous line as it was.
    m_line = {m_chosen, quantity, note.isEmpty() ? std::nullopt : std::optional<QString>(note)};
    return true;
}
