#pragma once

#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

// Asks the user for one picture file. This platform picks from files only: there is no camera
// source, so forms leave out their "take a photo" control.
class ImagePicker {
public:
    enum class Source { gallery, camera };

    virtual ~ImagePicker() = default;

    virtual bool supportsCamera() const { return false; }
    // The chosen file; nothing when the user cancels.
    virtual QCoro::Task<std::optional<QString>> pickImage(Source source, QWidget* parent) = 0;
};

// Picks with the system's file chooser, pictures only.
class FileDialogImagePicker final : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(Source source, QWidget* parent) override;
};
