#include "presentation/order/widgets/receipt_dialog.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/widgets/printable_view.h"
#include "core/widgets/svg_icons.h"
#include "presentation/order/components/receipt.h"
#include "presentation/order/components/receipt_share.h"
#include "utils/app_localizations.h"

namespace {

constexpr int screenFontSize = 14;
constexpr int sharedWidth = 400;

} // namespace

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
    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("receiptScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* view = new PrintableView(m_blocks, QMargins(10, 10, 10, 10), scroll);
    view->setObjectName(QStringLiteral("receiptView"));
    scroll->setWidget(view);
    scroll->setMinimumHeight(
        std::min(520, view->heightForWidth(sharedWidth) + 2 * scroll->frameWidth()));
    layout->addWidget(scroll);

    cancelButton()->setText(translate("share"));
    cancelButton()->setObjectName(QStringLiteral("shareReceipt"));
    AppIcons::setButtonIcon(cancelButton(), QStringLiteral("share"));
    cancelButton()->setProperty("variant", QStringLiteral("success"));
    confirmButton()->setObjectName(QStringLiteral("printReceipt"));
    AppIcons::setButtonIcon(confirmButton(), QStringLiteral("printer"));
    // Both buttons keep the dialog open; only the close button ends it.
    auto* buttons = confirmButton()->parentWidget();
    disconnect(buttons, nullptr, this, nullptr);
    connect(confirmButton(), &QPushButton::clicked, this, [print = std::move(print)] {
        if (print)
            print();
    });
    connect(cancelButton(), &QPushButton::clicked, this, [this] { share(); });
}

QString ReceiptDialog::share()
{
    return shareReceiptPicture(m_blocks);
}
