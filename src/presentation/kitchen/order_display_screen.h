#pragma once

#include <functional>
#include <vector>

#include "core/widgets/screen.h"

class Clock;
class FlowLayout;
class KitchenDisplayStore;
class OrderCard;
class QScrollArea;
class QTimer;
class QToolButton;

// The shell of the kitchen display and the order display: the open orders of
// KitchenDisplayStore as cards, centred and wrapped into rows in a vertically scrolling area,
// polled at once on opening and then at the store's interval until the screen closes, and
// a refresh button that polls at once. No orders leave the area empty, and failed polls show
// nothing (an "Unauthenticated." answer still signs out).
class OrderDisplayScreen : public Screen {
    Q_OBJECT
public:
    using CardFactory = std::function<OrderCard*(KitchenDisplayStore&, const Clock&, QWidget*)>;

    QTimer* pollTimer() const { return m_poll; }

protected:
    OrderDisplayScreen(const char* titleKey, CardFactory makeCard, QWidget* parent = nullptr);

    void retranslate() override;
    // Polling runs only while the screen is shown: a closed screen is hidden at once but
    // deleted later, and its timer must not outlive the closing.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Redraws once the current event is over: a tap on a card changes the orders from inside
    // one of the card's own buttons.
    void scheduleRedraw();
    void redraw();

    KitchenDisplayStore& m_store;
    const Clock& m_clock;
    const char* m_titleKey;
    CardFactory m_makeCard;
    QToolButton* m_refresh;
    QScrollArea* m_area;
    FlowLayout* m_flow;
    QTimer* m_poll;
    std::vector<OrderCard*> m_cards;
    bool m_redrawPending = false;
};
