#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "core/store/store_action.h"
#include "domain/entities/order.h"

class Clock;
class CustomButton;
class KitchenDisplayStore;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;

using OrderLines = std::vector<std::shared_ptr<OrderItem>>;

// Shows how a progress update ended, after it ended: a success banner, or the failure's text
// in an error banner ("Unauthenticated." signs out). Needs no screen: the banner belongs to
// the window, so a display closed meanwhile still tells the outcome.
void reportProgress(QCoro::Task<ActionOutcome<Order>> update);

// The card of one order on the kitchen and order displays: 400 px wide with rounded corners,
// a header band (green once every line is cooked, red before) with the card's title and the
// order's age and waiter, then what the kind of card shows below it. It keeps nothing of its
// own: setOrder draws it again from the order.
class OrderCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 400;

    OrderCard(KitchenDisplayStore& store, const Clock& clock, QWidget* parent = nullptr);

    const std::shared_ptr<Order>& order() const { return m_order; }
    void setOrder(std::shared_ptr<Order> order);

protected:
    enum class Count { completed, delivered };

    // Header line 1: the table or the waiting number.
    virtual QString title() const = 0;
    // Everything below the header.
    virtual void buildBody(QVBoxLayout* body) = 0;

    KitchenDisplayStore& store() const { return m_store; }

    // A grey band with a section title.
    void addBand(QVBoxLayout* body, const char* titleKey, const QString& objectName);
    // A line: its product's picture, its name, the "done / total" badge and, when `controls`
    // is given, minus, the current count and plus for that count.
    void addLineRow(QVBoxLayout* body, const std::shared_ptr<OrderItem>& line,
        const QString& objectName, std::optional<double> done, std::optional<double> total,
        std::optional<Count> controls);
    // A raised button that waits while an update is on its way; `variant` picks its colours.
    CustomButton* addButton(QHBoxLayout* row, const char* textKey, const QString& objectName,
        const QString& variant, std::function<QCoro::Task<ActionOutcome<Order>>()> action);

private:
    void addHeader(QVBoxLayout* frame);

    KitchenDisplayStore& m_store;
    const Clock& m_clock;
    std::shared_ptr<Order> m_order;
    QFrame* m_frame;
    QWidget* m_content = nullptr;
};
