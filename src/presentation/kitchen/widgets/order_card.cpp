/*
 * Builds the card widget for one order: a fixed-width frame holding a content widget that setOrder
 * deletes and builds again from the order each time. setOrder adds the header itself, with the
 * subclass's title, the order's age and its waiter, then hands a spaced body layout to the
 * subclass's buildBody, which fills it through addBand, addLineRow and addButton. Plus, minus and
 * action buttons call store actions and pass the returned task to reportProgress, which detaches a
 * coroutine that waits for the outcome and shows a toast. Action buttons show the store's loading
 * state and follow it through its loadingChanged signal.
 */
#include "presentation/kitchen/widgets/order_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/time/clock.h"
#include "core/widgets/buttons.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/record_image.h"
#include "core/widgets/svg_icons.h"
#include "presentation/kitchen/store/kitchen_display_store.h"
#include "utils/helpers.h"
#include "utils/relative_time.h"
#include "utils/widgets/common_widget.h"

namespace {

constexpr int pictureSide = 50;
constexpr int roundButtonSide = 32;

// Waits for the update to finish, then picks a toast: an ok outcome gives the success toast, a
// failed one gives its error text.
QCoro::Task<void> awaitAndReport(QCoro::Task<ActionOutcome<Order>> update)
{
    const ActionOutcome<Order> outcome = co_await std::move(update);
    if (outcome.ok()) {
        CommonWidget::toast(translate("Items data have been updated"), ToastTypes::success);
        co_return;
    }
    // An outcome that is neither ok nor failed ends here and shows nothing.
    if (outcome.status != ActionStatus::failed)
        co_return;
    CommonWidget::toast(outcome.error);
}

// The "variant" property set to "round" is a dynamic property that a style sheet can match on; the
// size stays fixed at 32 by 32 with an 18 px icon.
QToolButton* roundButton(const char* icon, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("round"));
    button->setIcon(AppIcons::icon(QString::fromLatin1(icon)));
    button->setIconSize({18, 18});
    button->setFixedSize(roundButtonSide, roundButtonSide);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

void reportProgress(QCoro::Task<ActionOutcome<Order>> update)
{
    // Detaching lets the caller, usually a click handler, return at once while the coroutine waits
    // for the outcome on its own.
    detach(awaitAndReport(std::move(update)));
}

OrderCard::OrderCard(KitchenDisplayStore& store, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_frame(new QFrame(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 10, 5, 10);
    m_frame->setProperty("orderCard", true);
    m_frame->setFixedWidth(cardWidth);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
}

void OrderCard::setOrder(std::shared_ptr<Order> order)
{
    m_order = std::move(order);
    // With no order, or an order without an id, the name falls back to "orderCard_0".
    setObjectName(QStringLiteral("orderCard_%1").arg(m_order && m_order->id ? *m_order->id : 0));
    // Never called from inside one of the card's own buttons: the displays redraw once the
    // event that changed the orders is over.
    delete m_content;
    m_content = new QWidget(m_frame);
    // The header sits flush on the first band; the body's rows are spaced.
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 10);
    body->setSpacing(6);
    // With no order the empty content widget still goes into the frame, so only the bare frame
    // shows.
    if (m_order) {
        addHeader(layout);
        layout->addLayout(body);
        buildBody(body);
    }
    // The frame's layout is the QVBoxLayout the constructor gave it, so layout() is never null
    // here.
    m_frame->layout()->addWidget(m_content);
}

void OrderCard::addHeader(QVBoxLayout* frame)
{
    auto* header = new QFrame(m_content);
    header->setObjectName(QStringLiteral("cardHeader"));
    // The "done" or "open" value picks the header's colour, and setOrder reads isItemsCompleted
    // again each time it rebuilds the card.
    header->setProperty("cardHeader",
        m_order->isItemsCompleted() ? QStringLiteral("done") : QStringLiteral("open"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(2);

    QLabel* titleLabel = plainLabel(title(), header);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    titleLabel->setProperty("cardTitle", true);
    layout->addWidget(titleLabel);

    QString age = relativeTime(m_order->createdAt, m_clock.currentDateTime());
    // When relativeTime gives nothing, the raw createdAt text is shown, or an empty age when that
    // is missing too.
    if (age.isEmpty())
        age = m_order->createdAt.value_or(QString());
    const QString waiter = m_order->user ? m_order->user->name.value_or(QString()) : QString();
    // With no user or no name the subtitle still ends in ", ", for example "5 min, ".
    QLabel* subtitle = plainLabel(age + QStringLiteral(", ") + waiter, header);
    subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    layout->addWidget(subtitle);
    frame->addWidget(header);
}

void OrderCard::addBand(QVBoxLayout* body, const char* titleKey, const QString& objectName)
{
    auto* band = new QLabel(translate(titleKey), m_content);
    band->setObjectName(objectName);
    band->setProperty("cardBand", true);
    body->addWidget(band);
}

void OrderCard::addLineRow(QVBoxLayout* body, const std::shared_ptr<OrderItem>& line,
    const QString& objectName, std::optional<double> done, std::optional<double> total,
    std::optional<Count> controls)
{
    auto* row = new QWidget(m_content);
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 2, 12, 2);
    layout->setSpacing(10);
    if (line->product) {
        layout->addWidget(new RecordImage(
            line->product->imageUpload, line->product->imageUrl, {pictureSide, pictureSide}, row));
    }

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    QLabel* name = plainLabel(line->name.value_or(QString()), row);
    name->setObjectName(QStringLiteral("lineName"));
    name->setWordWrap(true);
    text->addWidget(name);
    QLabel* badge = plainLabel(
        helpers::formatNumber(done) + QStringLiteral(" / ") + helpers::formatNumber(total), row);
    badge->setObjectName(QStringLiteral("badge"));
    // Two empty optionals also compare equal, so a line with neither count is marked "done".
    badge->setProperty("badge", done == total ? QStringLiteral("done") : QStringLiteral("open"));
    text->addWidget(badge, 0, Qt::AlignLeft);
    layout->addLayout(text, 1);

    // Without controls the row only shows the badge and has no buttons.
    if (!controls) {
        body->addWidget(row);
        return;
    }
    const std::optional<double> current
        = *controls == Count::completed ? line->completedQuantity : line->deliveredQuantity;
    // The lambda holds its own shared_ptr copies of the order and the line, so a click still sends
    // a valid order even after m_order has been replaced.
    const auto change = [store = &m_store, order = m_order, line, which = *controls](double to) {
        reportProgress(which == Count::completed ? store->changeCompleted(order, line, to)
                                                 : store->changeDelivered(order, line, to));
    };
    QToolButton* minus = roundButton("remove", QStringLiteral("minusButton"), row);
    // The target is fixed when the row is built and a missing count counts as 0, so plus on a line
    // with no count asks for 1, and every press sends the same target until setOrder redraws the
    // card.
    connect(
        minus, &QToolButton::clicked, row, [change, at = current.value_or(0)] { change(at - 1); });
    QLabel* count = plainLabel(helpers::formatNumber(current), row);
    count->setObjectName(QStringLiteral("countLabel"));
    count->setMinimumWidth(28);
    count->setAlignment(Qt::AlignCenter);
    QToolButton* plus = roundButton("add", QStringLiteral("plusButton"), row);
    connect(
        plus, &QToolButton::clicked, row, [change, at = current.value_or(0)] { change(at + 1); });
    layout->addWidget(minus);
    layout->addWidget(count);
    layout->addWidget(plus);
    body->addWidget(row);
}

CustomButton* OrderCard::addButton(QHBoxLayout* row, const char* textKey, const QString& objectName,
    const QString& variant, std::function<QCoro::Task<ActionOutcome<Order>>()> action)
{
    auto* button = new CustomButton(translate(textKey), m_content);
    button->setObjectName(objectName);
    button->setProperty("variant", variant);
    // Starts from the store's current loading state, then follows loadingChanged; the connection's
    // context is the button, so it ends when a rebuild deletes the button.
    button->setLoading(m_store.loading());
    connect(&m_store, &KitchenDisplayStore::loadingChanged, button,
        [button, store = &m_store] { button->setLoading(store->loading()); });
    // Each click calls action anew, so each press starts a fresh update task.
    connect(button, &QPushButton::clicked, button,
        [action = std::move(action)] { reportProgress(action()); });
    row->addWidget(button);
    return button;
}
