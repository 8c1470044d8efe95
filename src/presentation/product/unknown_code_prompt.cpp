/*
 * Asks, for a scanned code that matched no product, whether to create one, and builds the product
 * to hand to the form. The dialog is awaited first. On "yes" the shared catalogue is looked up by
 * the code, and productScan::newProduct supplies the product when that lookup throws. After each
 * await the guarded parent is checked, and a null product is returned once it is gone.
 */
#include "presentation/product/unknown_code_prompt.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/i18n/app_localizations.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/plain_label.h"
#include "presentation/product/product_scan.h"
#include "presentation/product/store/product_store.h"

QCoro::Task<std::shared_ptr<Product>> askToCreateProductFor(
    QWidget* parent, ProductStore& products, const CurrentContext& context, QString code)
{
    // The parent can be destroyed while the dialog or the lookup is pending, so this guard is what
    // the later checks read.
    QPointer<QWidget> owner(parent);
    QLabel* content = plainLabel(
        translate("do_you_want_to_create_product", {{QStringLiteral("barcode"), code}}));
    content->setObjectName(QStringLiteral("createProductQuestion"));
    content->setWordWrap(true);
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("product_not_found"), translate("yes"), parent);
    dialog->setObjectName(QStringLiteral("createProductDialog"));
    dialog->cancelButton()->setText(translate("no"));
    // A press beside it is a "no" as well: the cashier goes on selling.
    dialog->setClosesOnClickOutside(true);
    // The cashier goes on scanning: the next scan is a "no", and is taken as a scan.
    dialog->setScanRule(InputOwner::ScanRule::cancelsDialog);
    const bool yes = co_await dialog->ask();
    // The dialog is deleted only when the guarded pointer still holds it, because it may already
    // have gone with its parent.
    if (dialog)
        delete dialog.data();
    if (!owner || !yes)
        co_return std::shared_ptr<Product>();
    std::shared_ptr<Product> product;
    try {
        QString lookedUp = code;
        Product global = co_await products.getGlobalProductByBarcode(std::move(lookedUp));
        product = std::make_shared<Product>(std::move(global));
    } catch (...) {
        product.reset();
    }
    if (!owner)
        co_return std::shared_ptr<Product>();
    if (!product)
        product = productScan::newProduct(context, std::move(code));
    co_return product;
}
