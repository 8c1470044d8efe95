/*
 * A form screen that creates or edits the ingredient held by IngredientStore. The constructor
 * reads the store's action type and record, so both must be set before the screen is built; in
 * update mode the fields start from the record. Saving validates the fields, copies them into the
 * store's record and runs insert or update through FormParts::Writes. Writes keeps the save button
 * disabled while busy, and its callback closes the screen. Deleting is offered only when editing
 * with permission, and goes through the same helper.
 */
#include "presentation/ingredient/ingredient_cu_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/content_wrapper.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/store.h"
#include "presentation/context/current_context.h"
#include "presentation/ingredient/store/ingredient_store.h"

namespace {

constexpr int ingredientFormWidth = 500;

// Builds a text field with an icon, which FormParts turns into a number field; the given name
// becomes its object name.
TextFieldWidget* numberField(const char* name, const char* icon, QWidget* parent)
{
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QString::fromLatin1(icon));
    auto* field = new TextFieldWidget(options, parent);
    field->setObjectName(QString::fromLatin1(name));
    FormParts::numberField(field);
    return field;
}

TextFieldWidget::Options nameOptions()
{
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QStringLiteral("edit"));
    // A name made only of spaces counts as empty and keeps the form from saving.
    options.validator = [](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return translate("ingredient_name_required");
        return std::nullopt;
    };
    return options;
}

} // namespace

IngredientCUScreen::IngredientCUScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<IngredientStore>()),
      m_context(locator.get<CurrentContext>()), m_name(new TextFieldWidget(nameOptions(), this)),
      m_cost(numberField("costField", "money", this)),
      m_unitsPerBox(numberField("unitsPerBoxField", "quantity", this)),
      m_unitCapacity(numberField("unitCapacityField", "flask", this)),
      m_delete(new QPushButton(this)), m_save(new QPushButton(this)),
      m_writes(this, [this] { closeScreen(); })
{
    showBackButton();
    m_name->setObjectName(QStringLiteral("ingredientNameField"));
    m_delete->setObjectName(QStringLiteral("deleteIngredient"));
    m_delete->setProperty("variant", QStringLiteral("red"));
    AppIcons::setButtonIcon(m_delete, QStringLiteral("delete"));
    m_save->setObjectName(QStringLiteral("saveIngredient"));
    m_save->setProperty("variant", QStringLiteral("text"));
    m_save->setIcon(AppIcons::icon(QStringLiteral("save")));
    appBar()->addAction(m_save);
    // Disabling save during a write keeps a second click from starting another write.
    m_writes.disableWhileBusy(m_save);

    // The button is hidden for a new ingredient, which has nothing to delete yet, and for users
    // without the delete permission.
    m_delete->setVisible(isUpdate() && m_context.can(QStringLiteral("delete_ingredient")));

    auto* form = new QWidget(this);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    for (QWidget* field : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_cost),
             static_cast<QWidget*>(m_unitsPerBox), static_cast<QWidget*>(m_unitCapacity)})
        layout->addWidget(field);
    layout->addWidget(m_delete, 0, Qt::AlignLeft);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new ContentWrapper(form, ingredientFormWidth, true));
    body()->addWidget(scroll);

    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(handleDeleteIngredient()); });
    watchErrors(m_store.errorStore());

    // A create leaves the fields empty even when the store already holds a prepared record.
    if (isUpdate()) {
        if (const std::shared_ptr<Ingredient>& ingredient = m_store.ingredient()) {
            m_name->setText(ingredient->name.value_or(QString()));
            FormParts::showNumber(m_cost, ingredient->cost);
            FormParts::showNumber(m_unitsPerBox, ingredient->unitsPerBox);
            FormParts::showNumber(m_unitCapacity, ingredient->unitCapacity);
        }
    }
    retranslate();
}

bool IngredientCUScreen::isUpdate() const
{
    return m_store.ingredientActionType() == QStringLiteral("update");
}

QCoro::Task<void> IngredientCUScreen::save()
{
    // The name is validated before the check so that it shows its error even when a number field
    // fails.
    const bool named = m_name->validate();
    if (!FormParts::numbersFit({m_cost, m_unitsPerBox, m_unitCapacity}) || !named)
        co_return;
    QCoro::Task<std::optional<ActionOutcome<Ingredient>>> saving = m_writes.save([this] {
        writeIngredient();
        // The fields are written inside the callback, so they reach the record just before the
        // request Writes sends.
        return isUpdate() ? m_store.update() : m_store.insert();
    });
    co_await std::move(saving);
}

void IngredientCUScreen::writeIngredient()
{
    // A create that arrives without a record gets a fresh one here, so the store always has a
    // record before insert or update.
    if (!m_store.ingredient())
        m_store.setIngredient(std::make_shared<Ingredient>());
    Ingredient& ingredient = *m_store.ingredient();
    // The name is stored as typed, untrimmed; the validator only rejects a blank one.
    ingredient.name = m_name->text();
    // An empty field is sent as 0; a text that is no number never gets here.
    ingredient.unitsPerBox = FormParts::numberIn(m_unitsPerBox).value_or(0.0);
    ingredient.unitCapacity = FormParts::numberIn(m_unitCapacity).value_or(0.0);
    ingredient.cost = FormParts::numberIn(m_cost).value_or(0.0);
}

QCoro::Task<void> IngredientCUScreen::handleDeleteIngredient()
{
    QCoro::Task<std::optional<ActionOutcome<bool>>> removing
        = m_writes.remove("ingredient_item", [this] { return m_store.remove(); });
    co_await std::move(removing);
}

void IngredientCUScreen::retranslate()
{
    // The title follows the mode, so the same screen reads as "edit" or "create".
    appBar()->setTitle(translate(isUpdate() ? "edit_ingredient" : "create_ingredient"));
    m_name->setLabel(translate("ingredient_name"));
    m_cost->setLabel(translate("cost"));
    m_unitsPerBox->setLabel(translate("units_per_box"));
    m_unitCapacity->setLabel(translate("unit_capacity"));
    m_delete->setText(translate("delete_item"));
    m_save->setText(translate("save"));
}
