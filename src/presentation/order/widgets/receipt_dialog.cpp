#include "presentation/order/widgets/receipt_dialog.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/widgets/printable_view.h"
#include "core/widgets/svg_icons.h"
#include "platform/document_services.h"
#include "presentation/order/components/receipt.h"
#include "utils/app_localizations.h"
#include "utils/widgets/common_widget.h"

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
    const QImage picture = BlockLayout(m_blocks, sharedWidth - 20).render(QMargins(10, 20, 10, 20));
    DocumentServices& services = DocumentServices::current();
    const QString folder = services.documentsFolder();
    QDir().mkpath(folder);
    // The name is made here, never from the order: it stays inside the documents folder.
    const QString name = QStringLiteral("order-%1.png").arg(QDateTime::currentMSecsSinceEpoch());
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (picture.isNull() || !file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG")
        || !file.commit()) {
        qWarning().noquote() << "receipt picture not written:" << path << file.errorString();
        CommonWidget::toast(translate("receipt_not_shared"));
        return QString();
    }
    if (!services.open(path))
        qWarning().noquote() << "no application opened" << path;
    return path;
}
