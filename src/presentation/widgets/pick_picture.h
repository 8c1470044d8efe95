#pragma once

#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "platform/widgets/image_picker.h"

class QWidget;

// The picture step of a form: asks `picker` for a picture from `source` over `parent` and copies
// the chosen file into the program's own pictures. The copy's path; nothing when the user
// cancelled, `parent` went away meanwhile, or the file could not be read (a toast with the text
// of `unreadableKey` then says so).
QCoro::Task<std::optional<QString>> pickPicture(ImagePicker& picker, ImagePicker::Source source,
    QWidget* parent, const char* unreadableKey = "image_not_readable");
