#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QHash>

#include "core/widgets/screen.h"
#include "domain/entities/product.h"

class CategoryStore;
class CurrentContext;
class IngredientStore;
class ProductStore;
class QPushButton;
class QScrollArea;
class TextFieldWidget;

// The recipe of ProductStore.product: which ingredients it uses and how much of each, once for
// the product and once per variant. The product's own lines decide the ingredients; each
// variant keeps its own quantity of every one of them.
class ProductIngredientScreen : public Screen {
    Q_OBJECT
public:
    explicit ProductIngredientScreen(QWidget* parent = nullptr);

    // The field of the product's quantity of an ingredient: the product id, "-null-" and the
    // ingredient id, a missing id written as null.
    static QString productKey(const Product& product, std::optional<qint64> ingredientId);
    // The field of a variant's quantity: "null-", the variant's id (its uuid while it has
    // none), "-" and the ingredient id.
    static QString variantKey(const Variant& variant, std::optional<qint64> ingredientId);

    // Builds a quantity field per product line and per variant and product line. A variant's
    // own lines are read by ingredient whatever product id they carry; an ingredient a variant
    // has no line for starts from the product's quantity.
    void setFormData(const Product& product);
    // Writes the quantities into the product's lines and rebuilds each variant's lines as
    // copies of the product's, with the variant's id and its own quantities.
    void setControllersToObject();

protected:
    void retranslate() override;

private:
    void showProduct();
    QCoro::Task<void> showSelectIngredientDialog();
    QCoro::Task<void> save();
    bool mayUpdate() const;
    double quantityAt(const QString& key) const;
    TextFieldWidget* newField(const QString& key, const QString& text);

    ProductStore& m_store;
    IngredientStore& m_ingredients;
    CurrentContext& m_context;
    CategoryStore& m_categories;
    QPushButton* m_save;
    QScrollArea* m_scroll;
    // The quantity texts by key; the fields shown are rebuilt from them.
    QHash<QString, QString> m_quantities;
    bool m_saving = false;
};
