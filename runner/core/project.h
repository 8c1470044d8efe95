#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace startup {

// What the UI engine needs to start: where its files are and what the application receives as
// its entry arguments. Built once by the entry and copied into the main window.
struct Project {
    std::string assetsPath;
    std::string icuDataPath;
    std::string appLibraryPath;
    // Empty: the engine runs the application library's default entry.
    std::string entryPoint;
    std::vector<std::string> entryArguments;

    bool operator==(const Project&) const = default;
};

// The folder shipped beside the executable that holds the engine's files and the library.
inline constexpr std::string_view kDataFolder = "data";

// The project whose paths are given relative to the data folder, joined with the platform's
// separator ('\\' on Windows, '/' elsewhere).
Project makeProject(std::string_view dataFolder, char separator);

// The same project with every relative path placed under the executable's own folder, so that a
// start from any working directory finds the same files. Absolute paths stay as they are.
Project resolvedAgainst(Project project, std::string_view executableFolder, char separator);

// True for "/x", "\\x", "\\\\server\\x" and "C:\\x" / "C:/x".
bool isAbsolutePath(std::string_view path);

} // namespace startup
