#include "presentation/order/widgets/receipt_dialog.h"

#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/di/service_locator.h"
#include "core/http/loading_indicator.h"

#include "core/i18n/app_localizations.h"
#include "core/widgets/printable_view.h"
#include "core/widgets/svg_icons.h"
#include "presentation/printing/print_dispatcher.h"
#include "presentation/printing/receipt.h"
#include "presentation/printing/receipt_share.h"

namespace {

constexpr int screenFontSize = 14;
constexpr int sharedWidth = 400;
constexpr int printingShownMs = 3000;

} // namespace

void printUnderOverlay(const std::function<void()>& print)
{
    // The overlay and the dispatcher live as long as the object graph, whatever screen or
    // dialog printed.
    LoadingIndicator& overlay = locator.get<LoadingIndicatorRelay>();
    overlay.show();
    QTimer::singleShot(
        printingShownMs, &locator.get<PrintDispatcher>(), [&overlay] { overlay.hide(); });
    if (print)
        print();
}

ReceiptDialog::ReceiptDialog(const StoreModel* store, const Order& order, const Currency* currency,
    const QString& lang, Print print, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("receipt"), translate("print"), parent)
{
    setObjectName(QStringLiteral("receiptDialog"));
    setMinimumWidth(sharedWidth + 60);
    const Receipt receipt(store, &order, currency, lang, screenFontSize);
    m_blocks = receipt.layout().blocks();
    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(content);
    m_scroll->setObjectName(QStringLiteral("receiptScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view = new PrintableView(m_blocks, QMargins(10, 10, 10, 10), m_scroll);
    m_view->setObjectName(QStringLiteral("receiptView"));
    m_scroll->setWidget(m_view);
    m_scroll->setMinimumHeight(120);
    layout->addWidget(m_scroll);

    cancelButton()->setText(translate("share"));
    cancelButton()->setObjectName(QStringLiteral("shareReceipt"));
    AppIcons::setButtonIcon(cancelButton(), QStringLiteral("share"));
    cancelButton()->setProperty("variant", QStringLiteral("success"));
    confirmButton()->setObjectName(QStringLiteral("printReceipt"));
    AppIcons::setButtonIcon(confirmButton(), QStringLiteral("printer"));
    // Both buttons keep the dialog open; only the close button ends it.
    auto* buttons = confirmButton()->parentWidget();
    disconnect(buttons, nullptr, this, nullptr);
    connect(confirmButton(), &QPushButton::clicked, this,
        [print = std::move(print)] { printUnderOverlay(print); });
    connect(cancelButton(), &QPushButton::clicked, this, [this] { share(); });
}

void ReceiptDialog::setVisible(bool visible)
{
    const bool opening = visible && !isVisible();
    ConfirmDialog::setVisible(visible);
    if (opening)
        fitToWindow();
}

void ReceiptDialog::fitToWindow()
{
    // The room the title and the buttons take, as laid out now.
    layout()->activate();
    const int chrome = height() - m_scroll->height();
    // The receipt at the width it is shown (no scroll bar beside it), within what the window
    // leaves; at least a few lines of it.
    const int frame = 2 * m_scroll->frameWidth();
    const int needed = m_view->heightForWidth(m_scroll->width() - frame) + frame;
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const int room = window ? window->height()
                            : (screen() ? screen()->availableGeometry().height() : needed + chrome);
    const int shown = std::max(120, std::min(needed, room - chrome));
    m_scroll->setFixedHeight(shown);
    resize(width(), chrome + shown);
    // Centred over the window again, now that the height changed.
    if (window)
        move(window->mapToGlobal(window->rect().center()) - rect().center());
}

QString ReceiptDialog::share()
{
    return shareReceiptPicture(m_blocks);
}
