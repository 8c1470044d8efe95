/*
 * Wraps the image picker for forms: awaits a choice, drops it if the parent widget was destroyed
 * meanwhile, and copies the picked file into the program's pictures, toasting unreadableKey when
 * copying fails.
 */
#include "presentation/widgets/pick_picture.h"

#include <QPointer>
#include <QWidget>

#include "core/files/local_pictures.h"
#include "core/i18n/app_localizations.h"
#include "utils/widgets/common_widget.h"

QCoro::Task<std::optional<QString>> pickPicture(
    ImagePicker& picker, ImagePicker::Source source, QWidget* parent, const char* unreadableKey)
{
    QPointer<QWidget> guard(parent);
    const std::optional<QString> chosen = co_await picker.pickImage(source, parent);
    if (!guard || !chosen)
        co_return std::nullopt;
    std::optional<QString> copy = localPictures::copyIn(*chosen);
    if (!copy)
        CommonWidget::toast(translate(unreadableKey));
    co_return copy;
}
