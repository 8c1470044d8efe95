#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/widgets/form_parts.h"
#include "core/widgets/screen.h"
#include "domain/entities/product.h"

class CategoryStore;
class ImagePicker;
class ProductStore;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QRadioButton;
class QVBoxLayout;
class RecordImage;
class TextFieldWidget;
class CurrentContext;

// Creates or edits ProductStore.product together with its variants. Opened by route it goes
// back after saving; opened in a ScreenDialog it closes and the dialog resolves with the saved
// product. The caller sets the product and the action type first.
class ProductCUScreen : public Screen {
    Q_OBJECT
public:
    explicit ProductCUScreen(QWidget* parent = nullptr);
    ~ProductCUScreen() override;

    void setFormData(const Product& product);
    void initializeVariantsControllers(const Product& product);
    void setControllersToObject();

protected:
    void retranslate() override;

private:
    struct VariantFields {
        QWidget* card = nullptr;
        TextFieldWidget* name = nullptr;
        TextFieldWidget* barcode = nullptr;
        TextFieldWidget* price = nullptr;
        TextFieldWidget* cost = nullptr;
        TextFieldWidget* inStock = nullptr;
        TextFieldWidget* qtyConversion = nullptr;
        QCheckBox* active = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* scan = nullptr;
    };

    void buildProductCard(QVBoxLayout* column);
    TextFieldWidget* numberField(const char* name, bool currency);
    void rebuildVariantCards();
    void updateVisibility();
    void fillCategories();
    void showPicture();
    void showExtractFrom();
    bool validate();
    // Scrolls the form to the topmost field showing a refusal, with its message.
    void showFirstRefusal();
    void writeProduct(Product& product) const;
    // The store's product (a new one when there is none) takes the fields and the variants.
    void writeStoreProduct();
    QCoro::Task<void> save();
    QCoro::Task<void> pickImage();
    QCoro::Task<void> scanInto(TextFieldWidget* field);
    QCoro::Task<void> chooseExtractFrom();
    void addVariant();
    void removeVariant(size_t index);
    bool isIngredientStore() const;

    ProductStore& m_productStore;
    CurrentContext& m_context;
    CategoryStore& m_categoryStore;
    ImagePicker& m_picker;
    FormParts::Writes m_writes;

    std::optional<QString> m_pickedImage;
    qint64 m_productType = 1;
    std::optional<qint64> m_categoryId;
    std::shared_ptr<Product> m_extractFrom;

    QLabel* m_typeLabel;
    QRadioButton* m_readyToSell;
    QRadioButton* m_ingredientBased;
    QButtonGroup* m_typeGroup;
    QWidget* m_typeRow;
    QWidget* m_pictureFrame;
    QLabel* m_picture;
    RecordImage* m_productImage = nullptr;
    QPushButton* m_pickImage;
    QPushButton* m_deleteImage;
    TextFieldWidget* m_name;
    TextFieldWidget* m_barcode;
    QPushButton* m_scanBarcode;
    QLabel* m_categoryLabel;
    QComboBox* m_category;
    QLabel* m_descriptionLabel;
    QPlainTextEdit* m_description;
    // The description's typing limit; a longer stored text raises it to its own length.
    static constexpr int descriptionLimit = 1000;
    int m_descriptionLimit = descriptionLimit;
    TextFieldWidget* m_price;
    TextFieldWidget* m_cost;
    TextFieldWidget* m_inStock;
    TextFieldWidget* m_notifyQuantity;
    QWidget* m_extractRow;
    QPushButton* m_extractFromButton;
    QPushButton* m_clearExtractFrom;
    TextFieldWidget* m_itemsPerBox;
    QCheckBox* m_active;
    QScrollArea* m_scroll;
    QVBoxLayout* m_variantColumn;
    QPushButton* m_addVariant;
    QPushButton* m_saveButton;
    std::vector<VariantFields> m_variants;
};
