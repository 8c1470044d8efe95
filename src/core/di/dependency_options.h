#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

class Connectivity;
class ImagePicker;
class PrinterManager;
class SecretStore;

// Where the object graph finds the outside world. The program leaves every member empty and
// gets the defaults (build-time back-end address, the user's folders, the system keychain and
// network state, the printer connectors of this machine); tests point it at a fake back end,
// temporary folders and fake printers.
struct DependencyOptions {
    std::optional<QString> baseUrl;
    std::optional<QString> preferencesFile;
    std::optional<QString> databaseFolder;
    std::function<std::unique_ptr<SecretStore>()> secretStore;
    std::function<std::unique_ptr<Connectivity>()> connectivity;
    std::function<std::unique_ptr<PrinterManager>()> printerManager;
    std::function<std::unique_ptr<ImagePicker>()> imagePicker;
};

// The options the next configureDependencies() uses.
DependencyOptions& dependencyOptions();
