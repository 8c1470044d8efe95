#include "platform/widgets/image_picker.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

#include "core/i18n/app_localizations.h"

QCoro::Task<std::optional<QString>> FileDialogImagePicker::pickImage(Source, QWidget* parent)
{
    QPointer dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(
        translate("image_files") + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    std::optional<QString> chosen;
    if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    // Deleted after the answer: a dialog that deleted itself on close would never resume us.
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}
