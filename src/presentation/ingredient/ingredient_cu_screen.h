#pragma once

#include <QCoro/QCoroTask>

#include "core/widgets/form_parts.h"
#include "core/widgets/screen.h"

class IngredientStore;
class QPushButton;
class CurrentContext;
class TextFieldWidget;

// Creates or edits an ingredient (the ingredient store's record; the action type "update"
// edits, anything else creates): name, cost, units per box and unit capacity. Its stock is
// changed by stock adjustments, never here.
class IngredientCUScreen : public Screen {
    Q_OBJECT
public:
    explicit IngredientCUScreen(QWidget* parent = nullptr);

    // Validates, writes the fields into the record, saves, and closes once it is saved.
    QCoro::Task<void> save();
    // Asks first; closes when the back end confirms the delete.
    QCoro::Task<void> handleDeleteIngredient();

protected:
    void retranslate() override;

private:
    bool isUpdate() const;
    // Writes the fields into the store's ingredient (a new one when there is none).
    void writeIngredient();

    IngredientStore& m_store;
    CurrentContext& m_context;
    TextFieldWidget* m_name;
    TextFieldWidget* m_cost;
    TextFieldWidget* m_unitsPerBox;
    TextFieldWidget* m_unitCapacity;
    QPushButton* m_delete;
    QPushButton* m_save;
    FormParts::Writes m_writes;
};
