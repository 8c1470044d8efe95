#pragma once

#include "presentation/kitchen/order_display_screen.h"
#include "presentation/kitchen/widgets/order_card.h"

// A coffee shop's order: headed by its waiting number, every line with its made (completed)
// count, which the counter changes whatever the order's status. Once every line is made,
// "done" completes the order and sends every line's counts with it.
class CoffeeOrderCard : public OrderCard {
    Q_OBJECT
public:
    using OrderCard::OrderCard;

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* body) override;
};

// "/coffee_order_display": the open orders of a coffee shop for its counter.
class CoffeeOrderDisplayScreen : public OrderDisplayScreen {
    Q_OBJECT
public:
    explicit CoffeeOrderDisplayScreen(QWidget* parent = nullptr);
};
