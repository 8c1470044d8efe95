#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;
class TextFieldWidget;

// The contact fields of a record that names a person or a firm: name, email, phone and
// address, one line each of at most 25 characters, named "nameField", "emailField",
// "phoneField" and "addressField". The record is any type with those four optional texts.
class ContactFields {
public:
    explicit ContactFields(QWidget* parent);

    // Adds the four fields to the form's column, in order.
    void addTo(QVBoxLayout* column);
    // `nameKey` is the name field's label ("customer_name", "supplier_name").
    void retranslate(const char* nameKey);

    TextFieldWidget* name() const { return m_name; }

    // Refuses only an empty name, showing the text of `requiredKey`: a name of blanks is the
    // user's choice.
    bool checkName(const char* requiredKey);

    template <class Record> void show(const Record& record)
    {
        showTexts(record.name.value_or(QString()), record.email.value_or(QString()),
            record.phone.value_or(QString()), record.address.value_or(QString()));
    }
    template <class Record> void writeInto(Record& record) const
    {
        record.name = text(m_name);
        record.email = text(m_email);
        record.phone = text(m_phone);
        record.address = text(m_address);
    }

private:
    void showTexts(
        const QString& name, const QString& email, const QString& phone, const QString& address);
    static QString text(const TextFieldWidget* field);

    TextFieldWidget* m_name;
    TextFieldWidget* m_email;
    TextFieldWidget* m_phone;
    TextFieldWidget* m_address;
};
