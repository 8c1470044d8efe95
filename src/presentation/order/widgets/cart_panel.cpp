/*
 * Shows the sale in progress: CartLineModel turns each OrderItem into strings under its own roles,
 * CartLineDelegate paints each row from those roles, and CartPanel keeps the lines, the totals and
 * the buttons in step with SaleStore and CurrentContext. The store's signals drive showLines,
 * which feeds the model and then calls showTotals; showStore and showInDoubt switch which buttons
 * are visible. Button clicks only emit the panel's signals. Button texts and fixed labels are set
 * in retranslate(), which the constructor does not call. showInDoubt needs both the sale buttons
 * and the doubt box to exist, so the constructor builds them first.
 */
#include "presentation/order/widgets/cart_panel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_style.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/widgets/product_grid.h"
#include "utils/helpers.h"

namespace {

constexpr int pictureSize = 60;
constexpr int rowPadding = 6;
// 60 for the picture plus 6 above and below gives 72 px; the view's row height and the delegate's
// sizeHint both use it.
constexpr int rowHeight = pictureSize + 2 * rowPadding;

// A single column whose display text is the line's name; its header text is never seen because the
// panel hides the header.
std::vector<RecordTableModel<OrderItem>::Column> lineColumns()
{
    return {{QStringLiteral("line"), [] { return translate("cart"); },
        [](const OrderItem& line) { return QVariant(line.name.value_or(QString())); }, true}};
}

// Shared look of every panel button: 20 px icon, at least 44 px high, and no keyboard focus, so a
// click leaves focus where it was.
QPushButton* cartButton(const char* name, const char* icon, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    AppIcons::setButtonIcon(button, QString::fromLatin1(icon));
    button->setIconSize({20, 20});
    button->setProperty("variant", QString::fromLatin1(variant));
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Right-aligned label with side margins, used for both the names and the values in the totals
// grid.
QLabel* cell(const char* name, QWidget* parent)
{
    QLabel* label = plainLabel(QString(), parent, Qt::AlignRight);
    label->setObjectName(QString::fromLatin1(name));
    label->setContentsMargins(10, 2, 10, 2);
    return label;
}

} // namespace

// ---------------------------------------------------------------- the lines

CartLineModel::CartLineModel(QObject* parent) : RecordTableModel<OrderItem>(lineColumns(), parent)
{ }

void CartLineModel::setCurrency(std::shared_ptr<Currency> currency)
{
    m_currency = std::move(currency);
    // Each row's amounts are formatted with the currency, so all rows are reported changed.
    refreshAll();
}

void CartLineModel::setShowCounts(bool show)
{
    // showLines calls this on every cart change; returning early avoids marking every row changed
    // when nothing moved.
    if (m_showCounts == show)
        return;
    m_showCounts = show;
    refreshAll();
}

void CartLineModel::refreshAll()
{
    // With no rows index(-1, …) would be invalid, so an empty model emits nothing.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant CartLineModel::data(const QModelIndex& index, int role) const
{
    // Invalid, out-of-range or empty-record indexes fall back to the base model.
    if (!index.isValid() || index.row() >= rowCount() || !recordAt(index.row()))
        return RecordTableModel<OrderItem>::data(index, role);
    const OrderItem& line = *recordAt(index.row());
    switch (role) {
    case AmountRole:
        return helpers::getAmountWithCurrency(line.total, m_currency.get());
    case QuantityRole:
        return line.getFormatedQuantity() + QStringLiteral(" x ")
            + helpers::getAmountWithCurrency(line.price, m_currency.get());
    case NoteRole:
        return line.note.value_or(QString());
    case CookedRole:
        // Empty while counts are hidden; the delegate checks this text to decide whether to draw
        // the counts column at all.
        return m_showCounts ? translate("cooked") + QStringLiteral(": ")
                + helpers::formatNumber(line.completedQuantity)
                            : QString();
    case DeliveredRole:
        return m_showCounts ? translate("delivered") + QStringLiteral(": ")
                + helpers::formatNumber(line.deliveredQuantity)
                            : QString();
    case ImageUploadRole:
        return line.product ? line.product->imageUpload.value_or(QString()) : QString();
    case ImageUrlRole:
        // A line with no product gives an invalid QVariant here, not an empty string; the delegate
        // tests validity of this role to decide whether to draw a picture.
        return line.product ? line.product->imageUrl.value_or(QString()) : QVariant();
    case Qt::ToolTipRole:
        return line.name.value_or(QString());
    default:
        return RecordTableModel<OrderItem>::data(index, role);
    }
}

QSize CartLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row has the same height and fills the view's width.
    return {option.rect.width(), rowHeight};
}

void CartLineDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row's background (selection, hover) from the style; the rest is drawn here.
    QStyleOptionViewItem base = option;
    // initStyleOption fills text and icon from the model; both are cleared so the style draws only
    // the background (selection, hover) and the delegate's own text is not drawn twice.
    initStyleOption(&base, index);
    base.text.clear();
    base.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, widget);

    // save/restore keeps the render hints, fonts, pens and clip set below from leaking into the
    // next row's painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QRect area = option.rect.adjusted(rowPadding, rowPadding, -rowPadding, -rowPadding);
    // Only a line made from a product carries a picture.
    const bool hasProduct = index.data(CartLineModel::ImageUrlRole).isValid();
    if (hasProduct) {
        // The picture may arrive after this paint; the callback emits pictureLoaded, which the
        // panel connects to a viewport repaint. The QPointer skips the emit if the delegate is
        // gone, and const_cast is needed because paint() is const.
        auto loaded = [self = QPointer<const CartLineDelegate>(this)] {
            if (self)
                emit const_cast<CartLineDelegate*>(self.data())->pictureLoaded();
        };
        const QImage image = productPicture(index.data(CartLineModel::ImageUploadRole).toString(),
            index.data(CartLineModel::ImageUrlRole).toString(), loaded);
        const QRect box(area.left(), area.top(), pictureSize, pictureSize);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(box), 6, 6);
        painter->setClipPath(clip);
        // Scaled to cover the square: a 120×80 image becomes 90×60 and is centred, so the rounded
        // clip cuts 15 px off each side.
        const QSizeF cover
            = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter->drawImage(
            QRectF(box.center().x() - cover.width() / 2 + 0.5,
                box.center().y() - cover.height() / 2 + 0.5, cover.width(), cover.height()),
            image);
        painter->setClipping(false);
        // Text starts after the picture and a 10 px gap; lines without a product use the full
        // width.
        area.setLeft(area.left() + pictureSize + 10);
    }

    const QColor text = option.palette.color(QPalette::Text);
    const QColor accent = roleColor(ColorRole::accent, option.palette);
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics metrics(option.font);
    const int titleHeight = titleMetrics.height();
    const QRect titleRow(area.left(), area.top() + 4, area.width(), titleHeight);

    const QString amount = index.data(CartLineModel::AmountRole).toString();
    painter->setFont(titleFont);
    // The amount is drawn at the right first, and its width plus 10 px is kept free when the name
    // is elided.
    const int amountWidth = titleMetrics.horizontalAdvance(amount);
    painter->setPen(accent);
    painter->drawText(titleRow, Qt::AlignRight | Qt::AlignVCenter, amount);
    painter->setPen(text);
    const QString name = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
        Qt::ElideRight, titleRow.width() - amountWidth - 10);
    painter->drawText(titleRow, Qt::AlignLeft | Qt::AlignVCenter, name);

    // Second line of text, 6 px under the title row.
    const QRect subRow(area.left(), titleRow.bottom() + 6, area.width(), metrics.height());
    painter->setFont(option.font);
    const QString cooked = index.data(CartLineModel::CookedRole).toString();
    const QString delivered = index.data(CartLineModel::DeliveredRole).toString();
    int countsWidth = 0;
    // Counts are drawn only when the model gives them (restaurant order being cooked). Their
    // column is as wide as the wider of the two texts plus 10 px, in a 12 px font, with cooked at
    // the top and delivered at the bottom of the space under the title.
    if (!cooked.isEmpty()) {
        QFont small = option.font;
        small.setPixelSize(12);
        painter->setFont(small);
        const QFontMetrics smallMetrics(small);
        countsWidth = std::max(smallMetrics.horizontalAdvance(cooked),
                          smallMetrics.horizontalAdvance(delivered))
            + 10;
        const QRect counts(area.right() - countsWidth, titleRow.bottom() + 2, countsWidth,
            area.bottom() - titleRow.bottom() - 2);
        painter->drawText(counts, Qt::AlignRight | Qt::AlignTop, cooked);
        painter->drawText(counts, Qt::AlignRight | Qt::AlignBottom, delivered);
        painter->setFont(option.font);
    }
    const QString quantity = index.data(CartLineModel::QuantityRole).toString();
    const int quantityWidth = metrics.horizontalAdvance(quantity);
    painter->drawText(subRow, Qt::AlignLeft | Qt::AlignVCenter, quantity);
    const QString note = index.data(CartLineModel::NoteRole).toString();
    if (!note.isEmpty()) {
        // The note runs from 10 px after the quantity text up to the counts column; countsWidth
        // stays 0 when counts are hidden, so the note may reach the right edge.
        const QRect noteRect = subRow.adjusted(quantityWidth + 10, 0, -countsWidth, 0);
        painter->setPen(accent);
        painter->drawText(noteRect, Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(note, Qt::ElideRight, noteRect.width()));
    }
    painter->restore();
}

// ---------------------------------------------------------------- the panel

CartPanel::CartPanel(SaleStore& sale, CurrentContext& context, QWidget* parent)
    : QWidget(parent), m_sale(sale), m_context(context), m_model(new CartLineModel(this)),
      m_view(new RecordTableView(this))
{
    setObjectName(QStringLiteral("cartPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* card = new QFrame(this);
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    m_view->setObjectName(QStringLiteral("cartLines"));
    m_view->setModel(m_model);
    m_view->setNarrow(true);
    m_view->horizontalHeader()->hide();
    // Matches the delegate's sizeHint so the view's rows are as tall as the painted content.
    m_view->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setFocusPolicy(Qt::NoFocus);
    auto* delegate = new CartLineDelegate(m_view);
    m_view->setItemDelegate(delegate);
    // A picture that finishes loading repaints the visible rows.
    connect(delegate, &CartLineDelegate::pictureLoaded, m_view->viewport(),
        qOverload<>(&QWidget::update));
    // Shown in place of the list when the cart is empty; its text is set in retranslate().
    m_empty = new QLabel(card);
    m_empty->setObjectName(QStringLiteral("cartEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setEnabled(false);
    cardLayout->addWidget(m_view, 1);
    cardLayout->addWidget(m_empty, 1);
    layout->addWidget(card, 1);
    layout->addWidget(buildTotals());
    // Kept so showInDoubt can hide the sale buttons as a whole.
    m_saleButtons = buildButtons();
    layout->addWidget(m_saleButtons);
    layout->addWidget(buildDoubtBox());

    // The row is checked against the model before its record is emitted.
    connect(m_view, &RecordTableView::rowActivated, this, [this](int row) {
        if (row >= 0 && row < m_model->rowCount())
            emit lineActivated(m_model->recordAt(row));
    });
    // Both a changed cart and a replaced order redraw the lines and totals.
    connect(&m_sale, &SaleStore::cartChanged, this, &CartPanel::showLines);
    // While the sale is on its way its lines and buttons stay as they are: a line added now
    // would be dropped when the next sale starts.
    connect(
        &m_sale, &SaleStore::insertingChanged, this, [this] { setEnabled(!m_sale.inserting()); });
    connect(&m_sale, &SaleStore::newOrderChanged, this, &CartPanel::showLines);
    connect(&m_sale, &SaleStore::inDoubtChanged, this, &CartPanel::showInDoubt);
    connect(&m_context, &CurrentContext::storeChanged, this, &CartPanel::showStore);
    // A new currency reformats every row and every total.
    connect(&m_context, &CurrentContext::primaryCurrencyChanged, this, [this] {
        m_model->setCurrency(m_context.primaryCurrency());
        showTotals();
    });
    // The currency is set before showStore, which leads through showLines to showTotals;
    // showInDoubt comes last because it needs both button boxes.
    m_model->setCurrency(m_context.primaryCurrency());
    showStore();
    showInDoubt();
}

QWidget* CartPanel::buildDoubtBox()
{
    m_doubtBox = new QWidget(this);
    m_doubtBox->setObjectName(QStringLiteral("saleInDoubt"));
    auto* column = new QVBoxLayout(m_doubtBox);
    column->setContentsMargins(5, 0, 5, 5);
    column->setSpacing(5);
    m_doubtNotice = plainLabel(QString(), m_doubtBox, Qt::AlignLeft);
    m_doubtNotice->setObjectName(QStringLiteral("saleInDoubtNotice"));
    m_doubtNotice->setWordWrap(true);
    m_doubtNotice->setProperty("tone", QStringLiteral("danger"));
    m_resend = cartButton("resendSale", "sync", "success", m_doubtBox);
    m_check = cartButton("checkSale", "search", "primary", m_doubtBox);
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    // Check sits on the left and resend on the right, sharing the width equally.
    row->addWidget(m_check, 1);
    row->addWidget(m_resend, 1);
    column->addWidget(m_doubtNotice);
    column->addLayout(row);
    connect(m_resend, &QPushButton::clicked, this, &CartPanel::resendRequested);
    connect(m_check, &QPushButton::clicked, this, &CartPanel::checkRequested);
    return m_doubtBox;
}

void CartPanel::showInDoubt()
{
    const bool inDoubt = m_sale.inDoubt();
    // In doubt, the ordinary sale buttons are hidden so only resend and check can be pressed.
    m_doubtBox->setVisible(inDoubt);
    m_saleButtons->setVisible(!inDoubt);
}

QWidget* CartPanel::buildTotals()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("cartTotals"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    // Two equal columns: names on the left, values on the right, each right-aligned by cell().
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    m_subtotalLabel = cell("subtotalLabel", box);
    m_subtotal = cell("subtotalValue", box);
    m_discountLabel = cell("discountLabel", box);
    m_discount = cell("discountValue", box);
    m_taxLabel = cell("taxLabel", box);
    m_tax = cell("taxValue", box);
    m_totalLabel = cell("totalLabel", box);
    m_total = cell("totalValue", box);
    // The total row alone is set in the larger title style.
    setTextStyle(m_totalLabel, TextStyle::TitleMedium);
    setTextStyle(m_total, TextStyle::TitleMedium);
    const std::pair<QLabel*, QLabel*> rows[] = {{m_subtotalLabel, m_subtotal},
        {m_discountLabel, m_discount}, {m_taxLabel, m_tax}, {m_totalLabel, m_total}};
    int row = 0;
    for (const auto& [label, value] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    return box;
}

QWidget* CartPanel::buildButtons()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(5, 0, 5, 5);
    column->setSpacing(5);
    m_save = cartButton("saveOrder", "save", "accent", box);
    m_discountButton = cartButton("discountButton", "percent", "primary", box);
    m_clear = cartButton("clearCart", "close", "red", box);
    m_bill = cartButton("billOrder", "printer", "primary", box);
    // Two pay buttons send the same signal; showStore shows one of them: beside, in the second
    // row, for a store that is not a restaurant, or below at full width for a restaurant, where
    // the bill button takes that slot.
    m_payBeside = cartButton("payOrder", "money", "success", box);
    m_payBelow = cartButton("payOrderBelow", "money", "success", box);
    auto* first = new QHBoxLayout;
    first->setSpacing(5);
    first->addWidget(m_save, 1);
    first->addWidget(m_discountButton, 1);
    auto* second = new QHBoxLayout;
    second->setSpacing(5);
    second->addWidget(m_clear, 1);
    second->addWidget(m_bill, 1);
    second->addWidget(m_payBeside, 1);
    column->addLayout(first);
    column->addLayout(second);
    column->addWidget(m_payBelow);

    connect(m_save, &QPushButton::clicked, this, &CartPanel::saveRequested);
    connect(m_discountButton, &QPushButton::clicked, this, &CartPanel::discountRequested);
    connect(m_clear, &QPushButton::clicked, this, &CartPanel::clearRequested);
    connect(m_bill, &QPushButton::clicked, this, &CartPanel::billRequested);
    connect(m_payBeside, &QPushButton::clicked, this, &CartPanel::payRequested);
    connect(m_payBelow, &QPushButton::clicked, this, &CartPanel::payRequested);
    return box;
}

void CartPanel::showStore()
{
    const bool restaurant = m_context.isRestaurant();
    m_bill->setVisible(restaurant);
    m_payBeside->setVisible(!restaurant);
    m_payBelow->setVisible(restaurant);
    showLines();
}

void CartPanel::showLines()
{
    const OrderItemList& lines = m_sale.items();
    // Kitchen counts only for a restaurant whose order is cooking; newOrder() is dereferenced, so
    // it must not be null here.
    m_model->setShowCounts(m_context.isRestaurant() && m_sale.newOrder()->isCooking());
    // updateRecords refreshes the rows that are there instead of resetting the model.
    m_model->updateRecords(lines);
    m_view->setVisible(!lines.empty());
    m_empty->setVisible(lines.empty());
    showTotals();
}

void CartPanel::showTotals()
{
    // The sale store's order must exist here; it is dereferenced directly.
    const Order& order = *m_sale.newOrder();
    const Currency* currency = m_context.primaryCurrency().get();
    m_subtotal->setText(helpers::getAmountWithCurrency(order.subtotal, currency));

    QString discountLabel = translate("discount");
    // A percentage discount adds its rate, e.g. a percentage of 10 adds "(10%)", and a missing
    // percentage adds "(0%)".
    if (order.discountType == QStringLiteral("percentage"))
        discountLabel += QStringLiteral("(%1%)").arg(order.discountPercentage.value_or(0));
    m_discountLabel->setText(discountLabel);
    m_discount->setText(order.getDisplayDiscount(currency));

    // The tax line names the order's own tax: an order taken back keeps the rate it was made
    // with, whatever the store charges now.
    const auto& store = m_context.store();
    // Order's own tax name first, then the current store's, else none.
    const std::optional<QString> taxName = order.taxName ? order.taxName
        : store                                          ? store->taxName
                                                         : std::nullopt;
    // The tax row needs a name and either a positive rate or a non-zero amount: rate 0 with amount
    // 0 hides it, rate 0 with amount 1.2 shows it.
    const bool taxed
        = taxName && (order.taxRate.value_or(0.0) > 0.0 || order.taxAmount.value_or(0.0) != 0.0);
    m_taxLabel->setVisible(taxed);
    m_tax->setVisible(taxed);
    if (taxed) {
        // A name "Tax" with rate 8 gives the label "Tax(8%)".
        m_taxLabel->setText(*taxName + QStringLiteral("(")
            + helpers::formatNumber(order.taxRate.value_or(0.0)) + QStringLiteral("%)"));
        m_tax->setText(order.getFormatedTaxAmount(currency));
    }
    // The total label carries the sale's total quantity in parentheses, e.g. a quantity of 3 adds
    // "(3)".
    m_totalLabel->setText(translate("total") + QStringLiteral("(")
        + helpers::formatNumber(m_sale.totalQuantity()) + QStringLiteral(")"));
    m_total->setText(helpers::getAmountWithCurrency(order.total, currency));
}

void CartPanel::retranslate()
{
    m_empty->setText(translate("cart_empty"));
    m_subtotalLabel->setText(translate("subtotal"));
    m_save->setText(translate("save"));
    m_discountButton->setText(translate("discount"));
    m_clear->setText(translate("clear"));
    m_bill->setText(translate("bill"));
    m_payBeside->setText(translate("pay"));
    m_payBelow->setText(translate("pay"));
    m_doubtNotice->setText(translate("sale_in_doubt_frozen"));
    m_resend->setText(translate("send_again"));
    m_check->setText(translate("check_sale"));
    // showLines runs afterwards so the rows and the totals labels built in showTotals pick up the
    // new language.
    m_model->retranslate();
    showLines();
}
