#pragma once

#include <memory>
#include <vector>

#include "core/widgets/confirm_dialog.h"
#include "domain/entities/product.h"

struct Currency;
class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;

// The variant, quantity and note of a product going into the cart. "add" stays open with a
// banner while no variant is chosen or the quantity is not above 0.
class AddToCartDialog : public ConfirmDialog {
    Q_OBJECT
public:
    struct Line {
        std::shared_ptr<Variant> variant;
        double quantity = 1;
        std::optional<QString> note;
    };

    AddToCartDialog(const Product& product, std::vector<std::shared_ptr<Variant>> saleVariants,
        std::shared_ptr<Variant> chosen, const Currency* currency, QWidget* parent);

    // What "add" accepted.
    const Line& line() const { return m_line; }
    std::shared_ptr<Variant> chosenVariant() const { return m_chosen; }
    QString quantityText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool check();
    void step(int by);

    std::vector<std::shared_ptr<Variant>> m_variants;
    std::shared_ptr<Variant> m_chosen;
    QButtonGroup* m_group;
    QLineEdit* m_quantity;
    QPlainTextEdit* m_note;
    Line m_line;
};
