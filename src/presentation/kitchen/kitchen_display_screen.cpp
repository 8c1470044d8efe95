/*
 * Draws a restaurant kitchen order card in two bands: every line with its cooked count out of its
 * quantity, then the lines with something cooked, with their delivered count out of the cooked
 * count. Counts can be changed only while the order is cooking. A pending order gets an accept
 * button, a cooking one a done button, and any other status no button row.
 */
#include "presentation/kitchen/kitchen_display_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "presentation/kitchen/store/kitchen_display_store.h"

QString KitchenOrderCard::title() const
{
    const auto& table = order()->table;
    // An order without a table, or a table without a name, leaves the title ending in "#".
    return translate("table") + QStringLiteral(" #")
        + (table ? table->name.value_or(QString()) : QString());
}

void KitchenOrderCard::buildBody(QVBoxLayout* body)
{
    const std::shared_ptr<Order>& shown = order();
    const bool cooking = shown->isCooking();
    // Copied once so both bands walk the same lines.
    const OrderLines lines = shown->items.value_or(OrderLines {});

    addBand(body, "to_be_cooked", QStringLiteral("toBeCookedBand"));
    for (const auto& line : lines) {
        // Count::completed names the count a row changes; outside cooking, nullopt names none.
        addLineRow(body, line, QStringLiteral("cookRow_%1").arg(line->id.value_or(0)),
            line->completedQuantity, line->quantity,
            cooking ? std::optional(Count::completed) : std::nullopt);
    }

    addBand(body, "to_be_delivered", QStringLiteral("toBeDeliveredBand"));
    for (const auto& line : lines) {
        // A line with a missing or zero completed count has nothing to deliver and stays out of
        // the second band; e.g. 0 of 3 cooked shows only under "to be cooked".
        if (line->completedQuantity.value_or(0) <= 0)
            continue;
        addLineRow(body, line, QStringLiteral("deliverRow_%1").arg(line->id.value_or(0)),
            line->deliveredQuantity, line->completedQuantity,
            cooking ? std::optional(Count::delivered) : std::nullopt);
    }

    // Neither pending nor cooking, e.g. completed, means no button row at all.
    if (!shown->isPending() && !cooking)
        return;
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 6, 12, 0);
    buttons->addStretch();
    KitchenDisplayStore& displays = store();
    if (shown->isPending()) {
        addButton(buttons, "accept", QStringLiteral("acceptButton"), QStringLiteral("info"),
            [&displays, shown] {
                // Accept sends every line's counts together with status cooking.
                return displays.cookingUpdate(shown, nullptr, OrderStatus::cooking);
            });
    } else {
        addButton(buttons, "done", QStringLiteral("doneButton"), QStringLiteral("success"),
            [&displays, shown] { return displays.cookingUpdate(shown); });
    }
    buttons->addStretch();
    body->addLayout(buttons);
}

KitchenDisplayScreen::KitchenDisplayScreen(QWidget* parent)
    : OrderDisplayScreen(
        "kitchen_display",
        [](KitchenDisplayStore& store, const Clock& clock, QWidget* cards) -> OrderCard* {
            return new KitchenOrderCard(store, clock, cards);
        },
        parent)
{ }
