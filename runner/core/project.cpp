/*
 * Builds the engine's file paths from the data folder and can then place them under the
 * executable's folder. makeProject joins fixed file names onto the data folder; resolvedAgainst
 * prefixes each path that is neither empty nor absolute, as judged by isAbsolutePath, with the
 * executable folder. The caller passes the separator, so the same code gives Windows or POSIX
 * paths.
 */
#include "project.h"

namespace startup {

namespace {

std::string joined(std::string_view folder, std::string_view name, char separator)
{
    std::string path(folder);
    // No separator is added after an empty folder or one already ending in either slash, so
    // "data/" and "assets" give "data/assets".
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += separator;
    path += name;
    return path;
}

void resolve(std::string& path, std::string_view folder, char separator)
{
    // An empty folder leaves the path relative rather than rooting it at "/".
    if (!path.empty() && !isAbsolutePath(path) && !folder.empty())
        path = joined(folder, path, separator);
}

} // namespace

Project makeProject(std::string_view dataFolder, char separator)
{
    Project project;
    project.assetsPath = joined(dataFolder, "assets", separator);
    project.icuDataPath = joined(dataFolder, "icudtl.dat", separator);
    project.appLibraryPath = joined(dataFolder, "app.so", separator);
    return project;
}

Project resolvedAgainst(Project project, std::string_view executableFolder, char separator)
{
    resolve(project.assetsPath, executableFolder, separator);
    resolve(project.icuDataPath, executableFolder, separator);
    resolve(project.appLibraryPath, executableFolder, separator);
    return project;
}

bool isAbsolutePath(std::string_view path)
{
    if (path.empty())
        return false;
    if (path.front() == '/' || path.front() == '\\')
        return true;
    // The colon must be followed by a slash, so the drive-relative "C:x" counts as not absolute.
    const bool driveLetter = path.size() >= 3
        && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))
        && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return driveLetter;
}

} // namespace startup
