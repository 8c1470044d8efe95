#pragma once

#include "presentation/kitchen/order_display_screen.h"
#include "presentation/kitchen/widgets/order_card.h"

// A restaurant kitchen's order: headed by its table; every line under "to be cooked" with its
// cooked count, and the lines with something cooked under "to be delivered" with their
// handed-out count. The counts change only while the order is cooking. A pending order offers
// "accept" (it starts cooking), a cooking one "done" (every line's counts are sent).
class KitchenOrderCard : public OrderCard {
    Q_OBJECT
public:
    using OrderCard::OrderCard;

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* body) override;
};

// "/kitchen_display": the open orders of a restaurant for its kitchen.
class KitchenDisplayScreen : public OrderDisplayScreen {
    Q_OBJECT
public:
    explicit KitchenDisplayScreen(QWidget* parent = nullptr);
};
