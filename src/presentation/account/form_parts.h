#pragma once

#include <QString>

class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Pieces shared by the account and store administration forms.
namespace FormParts {

// The app bar's text button with the save icon.
QPushButton* saveButton(QWidget* parent);

// A scrolling column for a form's fields, centred and at most `maxWidth` wide; the returned
// layout takes the fields.
QVBoxLayout* scrollingColumn(QVBoxLayout* body, int maxWidth = 720);

// Keeps the mouse wheel for the page: the choice changes by wheel only while it has focus, so
// scrolling a long form never changes the value under the pointer.
void keepWheelForPage(QComboBox* box);

} // namespace FormParts
