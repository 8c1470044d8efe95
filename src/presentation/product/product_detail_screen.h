#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/form_parts.h"
#include "core/widgets/screen.h"
#include "domain/entities/printer_model.h"
#include "domain/entities/product.h"

class LanguageStore;
class PrinterStore;
class ProductStore;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class StockStore;
class CurrentContext;

// ProductStore.product as it is: its fields as far as they apply to its type, its recipe, a
// card per variant, and the way to its stock movements, recipe, form and deletion. Ready-to-sell
// products and their variants print barcode labels through the label dialog.
class ProductDetailScreen : public Screen {
    Q_OBJECT
public:
    explicit ProductDetailScreen(QWidget* parent = nullptr);

    // Queues the label copies the count field asks for (at most maxLabelCopies) for the
    // product or one of its variants, to the chosen printer.
    void handlePressPrint(const Product& product, const Variant* variant);

protected:
    void retranslate() override;

private:
    void showProduct();
    void buildContent(const Product& product);
    void updateActions();
    QCoro::Task<void> loadPrinters();
    QCoro::Task<void> showLabelDialog(std::shared_ptr<Variant> variant);
    QCoro::Task<void> deleteProduct();

    ProductStore& m_store;
    CurrentContext& m_context;
    PrinterStore& m_printers;
    LanguageStore& m_language;
    QPushButton* m_stocks;
    QToolButton* m_recipe;
    QToolButton* m_edit;
    QToolButton* m_delete;
    QScrollArea* m_scroll;
    // The label dialog's state, kept between openings while the screen lives.
    QString m_labelCount = QStringLiteral("1");
    std::optional<PrinterModel> m_labelPrinter;
    FormParts::Writes m_writes;
};
