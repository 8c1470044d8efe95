/*
 * Shows one order from the orders store as a card of totals, customer, lines and payments, and
 * lets the person add a payment, see, share or print its receipt, or, as a store owner, take the
 * order back into the sale. Signals from the orders store, the sale store and the current context
 * do not redraw at once: they schedule a single rebuild on the next event-loop turn, which throws
 * the old card away and builds a new one from shownOrder. retranslate refills the menu and also
 * rebuilds. A payment goes through SaleStore::readyToPay before its dialog opens, and addPayment
 * checks after each await that the screen still exists.
 */
#include "presentation/order/order_detail_screen.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/printable_view.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_style.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "platform/document_services.h"
#include "presentation/context/current_context.h"
#include "presentation/order/payment_math.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/order/widgets/payment_dialog.h"
#include "presentation/order/widgets/receipt_dialog.h"
#include "presentation/printing/pdf_viewer.h"
#include "presentation/printing/print_dispatcher.h"
#include "presentation/printing/print_requests.h"
#include "presentation/printing/receipt.h"
#include "presentation/printing/receipt_share.h"
#include "presentation/setting/store/language_store.h"
#include "utils/helpers.h"
#include "utils/widgets/notification_banner.h"

OrderDetailScreen::OrderDetailScreen(QWidget* parent)
    : Screen(parent), m_orders(locator.get<OrdersStore>()), m_sale(locator.get<SaleStore>()),
      m_context(locator.get<CurrentContext>()), m_language(locator.get<LanguageStore>()),
      m_menu(new QToolButton(this))
{
    setObjectName(QStringLiteral("orderDetailScreen"));
    showBackButton();
    m_menu->setObjectName(QStringLiteral("menuButton"));
    m_menu->setIcon(AppIcons::icon(QStringLiteral("more_vert")));
    m_menu->setAutoRaise(true);
    m_menu->setIconSize({24, 24});
    // The menu is a child of the button, so it is deleted with it; retranslate fills it, so it
    // must exist before retranslate runs at the end of the constructor.
    m_actions = new QMenu(m_menu);
    m_actions->setObjectName(QStringLiteral("orderDetailMenu"));
    connect(m_menu, &QToolButton::clicked, this, [this] {
        // The menu opens below the button with its right edge on the button's right edge: the
        // button's global bottom-right corner, moved left by the menu's width. A 40-wide button at
        // global x 900 and a 200-wide menu put the menu's left edge at 740.
        m_actions->popup(m_menu->mapToGlobal(QPoint(m_menu->width(), m_menu->height()))
            - QPoint(m_actions->sizeHint().width(), 0));
    });
    appBar()->addAction(m_menu);

    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("orderDetailArea"));
    // The page follows the area's width and horizontal scrolling is off, so the fixed-width card
    // is centred in the page and only scrolls vertically.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(area);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(10, 10, 10, 10);
    area->setWidget(page);
    body()->addWidget(area);

    watchErrors(m_orders.errorStore());
    // Coalesces redraws: however many of the signals below fire before control returns to the
    // event loop, the flag lets only the first schedule a zero-delay timer, so rebuild runs once.
    // The timer is tied to this screen and does not fire after the screen is gone.
    const auto later = [this] {
        if (m_rebuildPending)
            return;
        m_rebuildPending = true;
        QTimer::singleShot(0, this, [this] {
            // The flag is cleared before rebuilding, so a signal raised during rebuild schedules
            // another pass instead of being dropped.
            m_rebuildPending = false;
            rebuild();
        });
    };
    connect(&m_orders, &OrdersStore::orderChanged, this, later);
    connect(&m_orders, &OrdersStore::ordersChanged, this, later);
    connect(&m_orders, &OrdersStore::checkingPaymentChanged, this, later);
    connect(&m_sale, &SaleStore::insertingChanged, this, later);
    connect(&m_context, &CurrentContext::primaryCurrencyChanged, this, later);
    connect(&m_context, &CurrentContext::storeChanged, this, later);
    // The first card is built here, through retranslate's call to rebuild.
    retranslate();
}

// Never returns null: with no order in the store an empty Order is shown, so rebuild and the
// receipt can dereference the result without checks.
std::shared_ptr<Order> OrderDetailScreen::shownOrder() const
{
    const std::shared_ptr<Order>& order = m_orders.order();
    return order ? order : std::make_shared<Order>();
}

void OrderDetailScreen::retranslate()
{
    appBar()->setTitle(translate("order_detail"));
    QMenu* menu = m_actions;
    // The menu is cleared and refilled on each call, so a language change leaves neither stale nor
    // duplicated actions.
    menu->clear();
    QAction* receipt = menu->addAction(AppIcons::icon(QStringLiteral("money")),
        translate("show_receipt"), this, [this] { detach(showReceipt()); });
    receipt->setObjectName(QStringLiteral("showReceiptAction"));
    const std::shared_ptr<StoreModel>& store = m_context.store();
    // Edit is offered only to the owner of the current store, and the check is made when the menu
    // is built, not when it is clicked.
    if (store && store->isOwner()) {
        QAction* edit = menu->addAction(AppIcons::icon(QStringLiteral("edit")), translate("edit"),
            this, &OrderDetailScreen::edit);
        edit->setObjectName(QStringLiteral("editAction"));
    }
    rebuild();
}

// Adds a label and value line to the card. The label takes all spare width and wraps, the value
// stays right-aligned at its own width; its object name is the row's with "Value" appended, as in
// totalRowValue. A non-null variant becomes the "tone" property of both labels and gives them the
// larger title style.
void OrderDetailScreen::addRow(QVBoxLayout* layout, const QString& objectName, const QString& label,
    const QString& value, const char* variant)
{
    // Rows, headings and dividers are children of the current card, so they go when rebuild
    // discards it.
    auto* row = new QWidget(m_card);
    row->setObjectName(objectName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    QLabel* left = plainLabel(label, row);
    QLabel* right = plainLabel(value, row);
    right->setObjectName(objectName + QStringLiteral("Value"));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->setWordWrap(true);
    if (variant) {
        for (QLabel* text : {left, right}) {
            text->setProperty("tone", QString::fromLatin1(variant));
            setTextStyle(text, TextStyle::TitleLarge);
        }
    }
    line->addWidget(left, 1);
    line->addWidget(right);
    layout->addWidget(row);
}

void OrderDetailScreen::addHeading(QVBoxLayout* layout, const char* key)
{
    QLabel* heading = plainLabel(translate(key), m_card);
    setTextStyle(heading, TextStyle::TitleMedium);
    layout->addWidget(heading);
}

void OrderDetailScreen::addDivider(QVBoxLayout* layout)
{
    auto* line = new QFrame(m_card);
    line->setProperty("divider", true);
    layout->addWidget(line);
}

// Builds one payment's tile: date and amount on top, then who received it, the method and any
// note. A payment without an id gets the unsynced mark, and the same test sets the tile's "unsent"
// property.
QWidget* OrderDetailScreen::paymentTile(const Payment& payment, int index)
{
    const Currency* currency = m_context.primaryCurrency().get();
    auto* tile = new QFrame(m_card);
    tile->setObjectName(QStringLiteral("paymentRow_%1").arg(index));
    tile->setProperty("unsent", !payment.id);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* top = new QHBoxLayout;
    top->addWidget(plainLabel(helpers::getFormattedDateTime(payment.createdAt), tile), 1);
    top->addWidget(plainLabel(helpers::getAmountWithCurrency(payment.amount, currency), tile));
    layout->addLayout(top);

    // A payment with no method, or with a method that has no title, is shown as Cash.
    const QString method = payment.paymentMethod && payment.paymentMethod->title
        ? *payment.paymentMethod->title
        : QStringLiteral("Cash");
    // A payment without a user still shows the received-by part, with an empty name.
    QString details = translate("received_by") + QStringLiteral(": ")
        + (payment.user ? payment.user->name.value_or(QString()) : QString())
        + QStringLiteral(" - ") + translate("payment_method") + QStringLiteral(": ") + method;
    if (payment.note && !payment.note->isEmpty())
        details += QStringLiteral(" - ") + translate("note") + QStringLiteral(": ") + *payment.note;
    auto* bottom = new QHBoxLayout;
    QLabel* detailLabel = plainLabel(details, tile);
    detailLabel->setObjectName(QStringLiteral("paymentDetails"));
    detailLabel->setWordWrap(true);
    setTextStyle(detailLabel, TextStyle::BodySmall);
    bottom->addWidget(detailLabel, 1);
    if (!payment.id) {
        QLabel* unsent = plainLabel(translate("unsync"), tile);
        unsent->setObjectName(QStringLiteral("paymentUnsync"));
        bottom->addWidget(unsent, 0, Qt::AlignRight | Qt::AlignTop);
    }
    layout->addLayout(bottom);
    return tile;
}

// Replaces the whole card rather than updating its labels; the old card is detached from the
// layout and its deletion deferred until control returns to the event loop.
void OrderDetailScreen::rebuild()
{
    // Relies on the scroll area made in the constructor under this object name; the static_cast
    // holds because its page's layout is the QHBoxLayout created there.
    auto* area = findChild<QScrollArea*>(QStringLiteral("orderDetailArea"));
    auto* centre = static_cast<QHBoxLayout*>(area->widget()->layout());
    if (m_card) {
        centre->removeWidget(m_card);
        m_card->deleteLater();
    }
    m_card = new QFrame(area->widget());
    m_card->setObjectName(QStringLiteral("orderDetailCard"));
    m_card->setProperty("card", true);
    m_card->setFixedWidth(500);
    centre->addWidget(m_card, 1, Qt::AlignTop | Qt::AlignHCenter);

    // With no order loaded the card still builds, and the invoice number row shows "-".
    const std::shared_ptr<Order> order = shownOrder();
    const Currency* currency = m_context.primaryCurrency().get();
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(6);

    QLabel* total = plainLabel(helpers::getAmountWithCurrency(order->total, currency), m_card);
    total->setObjectName(QStringLiteral("orderTotal"));
    total->setAlignment(Qt::AlignCenter);
    total->setProperty("tone", QStringLiteral("success"));
    setTextStyle(total, TextStyle::HeadlineLarge);
    layout->addWidget(total);
    QLabel* caption = plainLabel(translate("total"), m_card);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    addDivider(layout);

    addRow(layout, QStringLiteral("invoiceNumberRow"), translate("invoice_number"),
        order->orderNumber.value_or(QStringLiteral("-")));
    addRow(layout, QStringLiteral("employeeRow"), translate("employee"),
        order->user ? order->user->name.value_or(QString()) : QString());
    addRow(layout, QStringLiteral("dateRow"), translate("date"), order->formattedCreatedAt());
    if (order->note && !order->note->isEmpty()) {
        QLabel* note = plainLabel(translate("note") + QStringLiteral(": ") + *order->note, m_card);
        note->setObjectName(QStringLiteral("orderNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    addDivider(layout);

    addHeading(layout, "customer");
    // A sale without a customer is shown as a walk-in; the label's object name is customerName
    // either way.
    if (order->customer) {
        const Customer& customer = *order->customer;
        QLabel* name = plainLabel(customer.name.value_or(QString()), m_card);
        name->setObjectName(QStringLiteral("customerName"));
        layout->addWidget(name);
        // Phone and email are joined with a comma, empty ones left out: only an email gives just
        // that email, neither gives an empty line.
        QStringList reach;
        for (const auto& part : {customer.phone, customer.email}) {
            if (part && !part->isEmpty())
                reach << *part;
        }
        QLabel* contact = plainLabel(reach.join(QStringLiteral(", ")), m_card);
        setTextStyle(contact, TextStyle::BodySmall);
        layout->addWidget(contact);
    } else {
        QLabel* walkIn = plainLabel(translate("walk_in"), m_card);
        walkIn->setObjectName(QStringLiteral("customerName"));
        layout->addWidget(walkIn);
    }
    addDivider(layout);

    addHeading(layout, "products_title");
    int lineIndex = 0;
    // Null lines are skipped without using an index, so the itemRow_ names stay consecutive; the
    // payment tiles below number the same way.
    for (const auto& item : order->items.value_or(OrderItemList {})) {
        if (!item)
            continue;
        addRow(layout, QStringLiteral("itemRow_%1").arg(lineIndex++),
            item->name.value_or(QString()), helpers::getAmountWithCurrency(item->total, currency));
        QString under = helpers::formatNumber(item->quantity) + QStringLiteral(" x ")
            + helpers::getAmountWithCurrency(item->price, currency);
        QLabel* quantity = plainLabel(under, m_card);
        setTextStyle(quantity, TextStyle::BodySmall);
        layout->addWidget(quantity);
        if (item->note && !item->note->isEmpty()) {
            QLabel* note = plainLabel(*item->note, m_card);
            note->setProperty("tone", QStringLiteral("info"));
            layout->addWidget(note);
        }
    }
    addDivider(layout);

    addHeading(layout, "payments");
    int paymentIndex = 0;
    for (const auto& payment : order->payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (payment)
            layout->addWidget(paymentTile(*payment, paymentIndex++));
    }
    addDivider(layout);

    // Missing amounts count as 0 in the comparisons and rows below.
    const double subtotal = order->subtotal.value_or(0);
    const double totalValue = order->total.value_or(0);
    const double received = order->receivedAmount.value_or(0);
    // The subtotal shows only when it differs from the total; equal values, such as 0 and 0 on an
    // empty order, give no subtotal line.
    if (subtotal != totalValue)
        addRow(layout, QStringLiteral("subtotalRow"), translate("subtotal"),
            helpers::getAmountWithCurrency(subtotal, currency));
    if (order->getDiscountPrice() > 0) {
        QString label = translate("discount");
        // A percentage discount adds its rate to the label: discountPercentage 10 gives a label
        // ending in (10%); any other discount type shows the label alone.
        if (order->discountType == QStringLiteral("percentage"))
            label += u'(' + QString::number(order->discountPercentage.value_or(0))
                + QStringLiteral("%)");
        addRow(layout, QStringLiteral("discountRow"), label, order->getDisplayDiscount(currency));
    }
    // Wherever there is a tax, its line: an amount taxed at a rate of 0 is still in the total.
    if (order->taxRate.value_or(0) > 0 || order->taxAmount.value_or(0) > 0)
        addRow(layout, QStringLiteral("taxRow"),
            order->taxName.value_or(QString()) + u'('
                + helpers::formatNumber(order->taxRate.value_or(0)) + QStringLiteral("%)"),
            order->getFormatedTaxAmount(currency));
    // The total row is always shown and is the only row given a variant, which sets its tone and
    // larger style.
    addRow(layout, QStringLiteral("totalRow"), translate("total"),
        helpers::getAmountWithCurrency(totalValue, currency), "success");
    addDivider(layout);
    addRow(layout, QStringLiteral("receivedRow"), translate("received_amount"),
        helpers::getAmountWithCurrency(received, currency));
    // Settled at the cent: what is owed and what is given back compare the shown amounts.
    const double owed = order->getReceivable();
    // A negative receivable is shown as change with its sign flipped: -2.5 shows 2.5. Zero shows
    // neither change nor a payment button.
    if (owed < 0)
        addRow(layout, QStringLiteral("changeRow"), translate("money_change"),
            helpers::getAmountWithCurrency(-owed, currency));
    // Only an order still owing gets the add-payment button; its click runs addPayment detached,
    // so the click handler does not wait on it.
    if (owed > 0) {
        auto* pay = new QPushButton(translate("add_payment"), m_card);
        AppIcons::setButtonIcon(pay, QStringLiteral("money"));
        pay->setObjectName(QStringLiteral("addPaymentButton"));
        pay->setProperty("variant", QStringLiteral("success"));
        connect(pay, &QPushButton::clicked, this, [this] { detach(addPayment()); });
        layout->addSpacing(8);
        // While a payment on the order is on its way, or its answer never came and the back
        // end's copy does not show it yet, no other one.
        if (m_sale.checkingPayment(*order)) {
            // The button is still added but disabled, with the reason above it;
            // checkingPaymentChanged schedules a rebuild, which enables it again once the check is
            // over.
            pay->setEnabled(false);
            QLabel* checking = plainLabel(translate("checking_payment"), m_card);
            checking->setObjectName(QStringLiteral("checkingPaymentLabel"));
            checking->setWordWrap(true);
            checking->setAlignment(Qt::AlignCenter);
            layout->addWidget(checking);
        }
        layout->addWidget(pay);
    }
}

// Takes a payment for the shown order. The QPointer tells whether the screen was destroyed while
// awaiting, after which no member may be touched.
QCoro::Task<void> OrderDetailScreen::addPayment()
{
    QPointer<OrderDetailScreen> self(this);
    const std::shared_ptr<const Order> shown = shownOrder();
    // The one path to pay an order: none while a payment on it is on its way (also with the
    // order taken back into the cart), a payment on it in doubt is settled first, and the form
    // starts from the back end's copy.
    QCoro::Task<PayReadiness> readying = m_sale.readyToPay(shown);
    const PayReadiness ready = co_await std::move(readying);
    // The screen may have been closed while readyToPay ran; return before touching any member.
    if (!self)
        co_return;
    if (!ready) {
        // A refusal carries its own text, which is shown as it is.
        showErrorMessage(this, ready.refusal);
        co_return;
    }
    // The dialog works on the order readyToPay returned, not the one shown, and a receivable of 0
    // or less on it opens no dialog.
    const std::shared_ptr<Order> order = ready.order;
    if (order->getReceivable() <= 0)
        co_return;
    const std::shared_ptr<StoreModel> store = m_context.store();
    // The amount is left empty so the dialog sets it afresh; note and method are the ones kept the
    // last time the dialog closed on this screen.
    const PaymentEntry remembered {std::nullopt, m_note, m_method};
    QPointer<PaymentDialog> dialog = PaymentDialog::later(order, store.get(),
        m_context.primaryCurrency(), m_context.secondaryCurrency(), remembered, this);
    dialog->setClosesOnClickOutside(true);
    // On confirm the entry becomes a Payment with the signed-in user and its own copy of the
    // order, and is handed to the orders store.
    dialog->setConfirmHandler([this, order, dialog]() -> QCoro::Task<bool> {
        PaymentEntry entry = dialog->entry();
        // A payment of nothing records nothing: the form stays open and says why.
        if (!entry.amount || *entry.amount <= 0) {
            dialog->showAmountError();
            co_return false;
        }
        // A copy of its own: the order shown is the listed row, which the store changes once
        // the payment is taken.
        auto paid = std::make_shared<Order>(order->deepCopy());
        Payment payment = paymentFrom(std::move(entry), m_context.user(), std::move(paid));
        m_orders.addPayment(std::make_shared<Payment>(std::move(payment)));
        co_return true;
    });
    // Waits until the dialog closes; its result decides below whether the screen closes.
    const bool submitted = co_await dialog->ask();
    // Same guard as after readyToPay: the screen may be gone once the dialog returns.
    if (!self)
        co_return;
    // The dialog may already have been deleted, in which case nothing is remembered and nothing is
    // deleted.
    if (dialog) {
        // The note and the method stay for the next opening; the amounts are set afresh.
        const PaymentEntry entered = dialog->entry();
        m_note = entered.note.value_or(QString());
        m_method = entered.method;
        dialog->deleteLater();
    }
    // After a payment the detail screen closes rather than rebuilding in place.
    if (submitted)
        closeScreen();
}

// In a store with the print option the invoice opens instead; otherwise the receipt is laid out in
// a dialog with Share and Print beside Close.
QCoro::Task<void> OrderDetailScreen::showReceipt()
{
    QPointer<OrderDetailScreen> self(this);
    const std::shared_ptr<Order> order = shownOrder();
    const std::shared_ptr<StoreModel>& store = m_context.store();
    if (store && store->showPrintOption.value_or(false)) {
        co_await openInvoice(this, *order);
        co_return;
    }
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // The last argument is 14 here and in shareReceipt, but 24 in printReceipt.
    const Receipt receipt(
        store.get(), order.get(), m_context.primaryCurrency().get(), m_language.locale(), 14);
    auto* view = new PrintableView(receipt.blocks(), QMargins(10, 10, 10, 10), content);
    view->setObjectName(QStringLiteral("receiptView"));
    // Whole in the dialog, whose body scrolls where the window is lower than the receipt.
    layout->addWidget(view, 1);
    // Share and Print sit with Close, in view however tall the receipt is.
    auto* share = new QPushButton(translate("share"));
    AppIcons::setButtonIcon(share, QStringLiteral("share"));
    share->setObjectName(QStringLiteral("shareReceiptButton"));
    share->setProperty("variant", QStringLiteral("success"));
    auto* print = new QPushButton(translate("print"));
    AppIcons::setButtonIcon(print, QStringLiteral("printer"));
    print->setObjectName(QStringLiteral("printReceiptButton"));
    // Both handlers hold the order's shared_ptr by value, so the order stays alive while the
    // dialog is open even if the store moves on.
    connect(share, &QPushButton::clicked, this, [this, order] { detach(shareReceipt(order)); });
    connect(print, &QPushButton::clicked, this,
        [this, order] { printUnderOverlay([this, order] { printReceipt(order); }); });

    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("receipt"), std::nullopt, this);
    dialog->setObjectName(QStringLiteral("receiptDialog"));
    dialog->addButton(share);
    dialog->addButton(print);
    dialog->setMinimumWidth(440);
    // The confirm button is hidden, so Close, a click outside, or a deletion of the dialog ends
    // ask.
    dialog->confirmButton()->hide();
    dialog->cancelButton()->setText(translate("close"));
    dialog->setClosesOnClickOutside(true);
    co_await dialog->ask();
    // The dialog is deleted later only if nothing else deleted it while ask was waiting.
    if (dialog)
        dialog->deleteLater();
}

// Builds a receipt view for the order with the current store, primary currency and language, and
// hands it to the print dispatcher, named by receiptName.
void OrderDetailScreen::printReceipt(const std::shared_ptr<Order>& order)
{
    const std::shared_ptr<StoreModel>& store = m_context.store();
    PrintRequest request;
    request.view = std::make_shared<Receipt>(
        store.get(), order.get(), m_context.primaryCurrency().get(), m_language.locale(), 24);
    request.kind = PrintKind::receipt;
    request.document = receiptName(*order);
    locator.get<PrintDispatcher>().submit(std::move(request));
}

// Awaits nothing, so the whole share runs inside the click handler's detach call.
QCoro::Task<void> OrderDetailScreen::shareReceipt(std::shared_ptr<Order> order)
{
    const Receipt receipt(m_context.store().get(), order.get(), m_context.primaryCurrency().get(),
        m_language.locale(), 14);
    shareReceiptPicture(receipt.blocks());
    co_return;
}

void OrderDetailScreen::edit()
{
    const std::shared_ptr<Order>& order = m_orders.order();
    // With no order loaded in the store, edit does nothing.
    if (!order)
        return;
    // A copy of the order becomes the sale in progress; back from the sale screen returns here.
    m_sale.extractSavedOrder(order);
    navigate(Routes::pos);
}
