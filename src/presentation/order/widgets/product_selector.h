#pragma once

#include <memory>

#include "core/widgets/screen.h"
#include "domain/entities/product.h"

class ProductGrid;
class ProductGridModel;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The add-box button that starts the create-product flow beside a product grid.
QPushButton* createProductButton(QWidget* parent);

// A row of category chips that scrolls sideways, above a product grid; the sale screen fills
// `row` (inside `host`) with the chips.
struct ChipStrip {
    QScrollArea* scroll;
    QWidget* host;
    QHBoxLayout* row;
};
ChipStrip chipStrip(QWidget* parent);

// The sale screen's full-window product selector of narrow windows, shown in a ScreenDialog:
// a row with back, the search field and the create-product button, the category chips (the
// sale screen fills them), the product tiles of the sale screen's model and "done".
class ProductSelector : public Screen {
    Q_OBJECT
public:
    ProductSelector(ProductGridModel* model, const QString& search, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QHBoxLayout* chipRow() const { return m_chips.row; }
    QWidget* chipHost() const { return m_chips.host; }

signals:
    void searchEdited(const QString& text);
    void createRequested();
    void productActivated(const std::shared_ptr<Product>& product);

protected:
    void retranslate() override;

private:
    QLineEdit* m_search;
    ChipStrip m_chips;
    QPushButton* m_done;
};
