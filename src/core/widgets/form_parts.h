#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class TextFieldWidget;

// Pieces every create-or-edit form is made of: the save button of the app bar, the centred
// scrolling column of fields, a field, the red delete button and the delete question.
namespace FormParts {

// The app bar's text button with the save icon.
QPushButton* saveButton(QWidget* parent);

// A scrolling column for a form's fields, centred and at most `maxWidth` wide; the returned
// layout takes the fields.
QVBoxLayout* scrollingColumn(QVBoxLayout* body, int maxWidth = 720);

// A one-line field with an icon, at most `maxLength` characters; found by `name`.
TextFieldWidget* textField(const char* name, const char* icon, QWidget* parent, int maxLength = 25);

// As textField, and validate() refuses a blank text with the text of `requiredKey`.
TextFieldWidget* requiredField(
    const char* name, const char* icon, const char* requiredKey, QWidget* parent);

// The red "delete_item" button at the end of a form, named "deleteButton".
QPushButton* deleteButton(QWidget* parent);

// Asks "are_you_sure" / "are_you_sure_delete" about one record of the kind `itemKey` (a key of
// the translation tables such as "category_item"); true only when the user chose "delete".
QCoro::Task<bool> confirmDelete(QWidget* parent, const char* itemKey);

// Keeps the mouse wheel for the page: the choice changes by wheel only while it has focus, so
// scrolling a long form never changes the value under the pointer.
void keepWheelForPage(QComboBox* box);

} // namespace FormParts
