/*
 * Draws a coffee order card: a title from the waiting number, one row per line whose completed
 * count can be changed in any status, and a done button once every line is completed. order(),
 * store() and the row and button helpers come from OrderCard.
 */
#include "presentation/kitchen/coffee_order_display_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "presentation/kitchen/store/kitchen_display_store.h"

QString CoffeeOrderCard::title() const
{
    const auto& number = order()->waitingNumber;
    // An order without a waiting number still shows the label and "#", with nothing after it.
    return translate("waiting_number") + QStringLiteral(" #")
        + (number ? QString::number(*number) : QString());
}

void CoffeeOrderCard::buildBody(QVBoxLayout* body)
{
    const std::shared_ptr<Order>& shown = order();
    body->addSpacing(6);
    // An order with no items list draws no rows; a line without an id gets the object name
    // lineRow_0.
    for (const auto& line : shown->items.value_or(OrderLines {})) {
        addLineRow(body, line, QStringLiteral("lineRow_%1").arg(line->id.value_or(0)),
            line->completedQuantity, line->quantity, Count::completed);
    }
    // The button row is added only when isItemsCompleted() holds; otherwise the body ends with the
    // rows.
    if (!shown->isItemsCompleted())
        return;
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 6, 12, 0);
    buttons->addStretch();
    KitchenDisplayStore& displays = store();
    // The lambda holds its own copy of the shared order pointer; with no single line given,
    // completing sends every line's counts.
    addButton(buttons, "done", QStringLiteral("doneButton"), QStringLiteral("success"),
        [&displays, shown] {
            return displays.cookingUpdate(shown, nullptr, OrderStatus::completed);
        });
    buttons->addStretch();
    body->addLayout(buttons);
}

CoffeeOrderDisplayScreen::CoffeeOrderDisplayScreen(QWidget* parent)
    : OrderDisplayScreen(
        "order_display",
        [](KitchenDisplayStore& store, const Clock& clock, QWidget* cards) -> OrderCard* {
            return new CoffeeOrderCard(store, clock, cards);
        },
        parent)
{ }
