/*
 * Builds the four contact text fields through FormParts::textField under one parent, hands them to
 * a form column in a fixed order, relabels them when the language changes, and moves a record's
 * optional texts in and out through the header's templates, which call showTexts and text here.
 * The only check made on them here is checkName.
 */
#include "core/widgets/contact_fields.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/text_field_widget.h"

ContactFields::ContactFields(QWidget* parent)
    : m_name(FormParts::textField("nameField", "person", parent)),
      m_email(FormParts::textField("emailField", "email", parent)),
      m_phone(FormParts::textField("phoneField", "phone", parent)),
      m_address(FormParts::textField("addressField", "location", parent))
{
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
}

void ContactFields::addTo(QVBoxLayout* column)
{
    for (TextFieldWidget* field : {m_name, m_email, m_phone, m_address})
        column->addWidget(field);
}

void ContactFields::retranslate(const char* nameKey)
{
    // The name label's key comes from the caller; the other three keys are fixed.
    m_name->setLabel(translate(nameKey));
    m_email->setLabel(translate("email"));
    m_phone->setLabel(translate("phone"));
    m_address->setLabel(translate("address"));
}

bool ContactFields::checkName(const char* requiredKey)
{
    const bool empty = m_name->text().isEmpty();
    // An empty error text clears a refusal shown earlier, so a corrected name loses its message on
    // the next check.
    m_name->setErrorText(empty ? translate(requiredKey) : QString());
    return !empty;
}

void ContactFields::showTexts(
    const QString& name, const QString& email, const QString& phone, const QString& address)
{
    m_name->setText(name);
    m_email->setText(email);
    m_phone->setText(phone);
    m_address->setText(address);
}

// The text is returned untrimmed. writeInto stores it even when it is empty, so an emptied field
// writes an empty string into the record rather than leaving it without a value.
QString ContactFields::text(const TextFieldWidget* field)
{
    return field->text();
}
