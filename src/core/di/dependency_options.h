#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

class Bell;
class Clock;
class Connectivity;
class ImagePicker;
class PrinterManager;
class SecretStore;

// Where the object graph finds the outside world. The program leaves every member empty and
// gets the defaults (build-time back-end address, the user's folders, the system keychain and
// network state, the printer connectors of this machine, the sound device, the system clock,
// the displays' 10-second poll); tests point it at a fake back end, temporary folders, fake
// printers, a counting bell, a clock they move and a short poll.
struct DependencyOptions {
    std::optional<QString> baseUrl;
    std::optional<QString> preferencesFile;
    std::optional<QString> databaseFolder;
    std::function<std::unique_ptr<SecretStore>()> secretStore;
    std::function<std::unique_ptr<Connectivity>()> connectivity;
    std::function<std::unique_ptr<PrinterManager>()> printerManager;
    std::function<std::unique_ptr<ImagePicker>()> imagePicker = {};
    std::function<std::unique_ptr<Bell>()> bell = {};
    std::function<std::unique_ptr<Clock>()> clock = {};
    std::optional<std::chrono::milliseconds> displayPollInterval = std::nullopt;
};

// The options the next configureDependencies() uses.
DependencyOptions& dependencyOptions();
