#include "platform/widgets/image_picker.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include "core/i18n/app_localizations.h"
#include "core/widgets/screen_dialog.h"

QCoro::Task<std::optional<QString>> FileDialogImagePicker::pickImage(Source, QWidget* parent)
{
    QPointer dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(
        translate("image_files") + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    // The program's own chooser, not the system's: a window of the program, whose keys and
    // presses the input owner sees like every other dialog's.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QCoro::Task<int> running = runOwnedDialog(dialog);
    const int result = co_await std::move(running);
    std::optional<QString> chosen;
    if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    // Deleted after the answer: a dialog that deleted itself on close would never resume us.
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}
