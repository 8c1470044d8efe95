#pragma once

#include <QString>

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

} // namespace FormParts
