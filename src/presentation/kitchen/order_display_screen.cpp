/*
 * Builds the screen shared by both displays: an app bar with back and refresh buttons, a scroll
 * area whose card container is laid out by a FlowLayout, and a poll timer wired to
 * KitchenDisplayStore::getOrders. The store's ordersChanged schedules a redraw, which fits the
 * card list to the number of orders and hands each card its order by position. Which card type is
 * made is left to the factory each subclass passes in. The timer runs only between show and hide
 * events, and the refresh button polls at once.
 */
#include "presentation/kitchen/order_display_screen.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/time/clock.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/svg_icons.h"
#include "presentation/kitchen/store/kitchen_display_store.h"
#include "presentation/kitchen/widgets/order_card.h"

namespace {

// A card's button is disabled while its update runs; Qt then hands the focus to the next
// control and the area would scroll to it, away from the card just tapped. Such a move keeps
// the view in place; Tab still brings the next control into view.
class PlaceKeepingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // Focus and scroll position are read before Qt moves focus, and the position is put back only
    // when focus left a disabled widget, so Tab from an enabled control still scrolls as usual.
    bool focusNextPrevChild(bool next) override
    {
        const QWidget* from = QApplication::focusWidget();
        const bool leavingDisabled = from && !from->isEnabled();
        const int place = verticalScrollBar()->value();
        const bool moved = QScrollArea::focusNextPrevChild(next);
        if (leavingDisabled)
            verticalScrollBar()->setValue(place);
        return moved;
    }
};

} // namespace

OrderDisplayScreen::OrderDisplayScreen(const char* titleKey, CardFactory makeCard, QWidget* parent)
    : Screen(parent), m_store(locator.get<KitchenDisplayStore>()), m_clock(locator.get<Clock>()),
      m_titleKey(titleKey), m_makeCard(std::move(makeCard)), m_refresh(new QToolButton(this)),
      m_area(new PlaceKeepingScrollArea(this)), m_poll(new QTimer(this))
{
    showBackButton();
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh")));
    m_refresh->setIconSize({24, 24});
    m_refresh->setCursor(Qt::PointingHandCursor);
    appBar()->addAction(m_refresh);

    // The container belongs to the area; being resizable, it follows the area's width, and with
    // the horizontal bar off, cards wrap into rows instead of scrolling sideways.
    auto* cards = new QWidget(m_area);
    cards->setObjectName(QStringLiteral("orderCards"));
    m_flow = new FlowLayout(cards);
    m_flow->setContentsMargins(8, 0, 8, 8);
    m_flow->setSpacing(0);
    m_area->setObjectName(QStringLiteral("ordersArea"));
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidget(cards);
    body()->addWidget(m_area);

    m_poll->setObjectName(QStringLiteral("pollTimer"));
    // The interval is read from the store, so both displays poll at the same rate.
    m_poll->setInterval(m_store.pollInterval());
    connect(m_poll, &QTimer::timeout, &m_store, &KitchenDisplayStore::getOrders);
    connect(m_refresh, &QToolButton::clicked, &m_store, &KitchenDisplayStore::getOrders);
    connect(
        &m_store, &KitchenDisplayStore::ordersChanged, this, &OrderDisplayScreen::scheduleRedraw);

    // The first poll starts at once rather than after a full interval; the redraw then shows
    // whatever list the store already holds, which may come from an earlier visit.
    m_store.getOrders();
    m_poll->start();
    redraw();
    retranslate();
}

void OrderDisplayScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // The constructor already started the timer, so the first show leaves it running; a show after
    // a hide starts it again.
    if (!m_poll->isActive())
        m_poll->start();
}

void OrderDisplayScreen::hideEvent(QHideEvent* event)
{
    m_poll->stop();
    Screen::hideEvent(event);
}

void OrderDisplayScreen::retranslate()
{
    appBar()->setTitle(translate(m_titleKey));
    m_refresh->setToolTip(translate("refresh"));
    // A language change also rebuilds the cards, through the same deferred path.
    scheduleRedraw();
}

void OrderDisplayScreen::scheduleRedraw()
{
    // Several ordersChanged signals in one event cycle give a single redraw: the flag is cleared
    // only when the queued redraw runs.
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    // With this as the context object, the queued call is dropped if the screen is deleted first.
    QTimer::singleShot(0, this, [this] {
        m_redrawPending = false;
        redraw();
    });
}

void OrderDisplayScreen::redraw()
{
    const OrderList none;
    // An absent list counts as empty, so every card is removed.
    const OrderList& orders = m_store.orders() ? *m_store.orders() : none;
    // Cards are reused by position: extra ones are removed from the end and deleted, missing ones
    // appended, then each card gets the order at its index. E.g. with 5 cards and 3 orders, the
    // last two cards are deleted and the first three show orders 1 to 3.
    while (m_cards.size() > orders.size()) {
        OrderCard* card = m_cards.back();
        m_cards.pop_back();
        m_flow->removeWidget(card);
        delete card;
    }
    QWidget* cards = m_area->widget();
    while (m_cards.size() < orders.size()) {
        // The factory makes each card as a child of the container, which then owns it.
        OrderCard* card = m_makeCard(m_store, m_clock, cards);
        m_flow->addWidget(card);
        m_cards.push_back(card);
    }
    for (std::size_t i = 0; i < orders.size(); ++i)
        m_cards[i]->setOrder(orders[i]);
}
