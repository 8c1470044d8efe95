#include "core/local_db/db_texts.h"

#include <cstring>

#include <QFile>

namespace {

// On Windows a file that is mapped, or merely open, cannot be replaced by a rename: there the
// file is read into memory and closed.
#ifdef Q_OS_WIN
constexpr bool keepsFileMapped = false;
#else
constexpr bool keepsFileMapped = true;
#endif

} // namespace

DbTexts::DbTexts() = default;
DbTexts::~DbTexts() = default;
DbTexts::DbTexts(DbTexts&&) noexcept = default;
DbTexts& DbTexts::operator=(DbTexts&&) noexcept = default;

std::optional<std::string_view> DbTexts::readFile(const QString& path, QString* error)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = file->errorString();
        return std::nullopt;
    }
    const qint64 size = file->size();
    if (size == 0)
        return std::string_view();
    if (keepsFileMapped) {
        // Pages of the file that the system already holds are shared, not copied; the file only
        // grows while it is open (appends go behind the mapped part, a compaction renames a new
        // file over it), so the mapped bytes never change.
        if (uchar* mapped = file->map(0, size)) {
            m_mapped = std::move(file);
            return std::string_view(reinterpret_cast<const char*>(mapped), size_t(size));
        }
    }
    char* const text = m_arena.allocate(size_t(size));
    if (file->read(text, size) != size) {
        *error = file->errorString();
        return std::nullopt;
    }
    return std::string_view(text, size_t(size));
}

std::string_view DbTexts::keep(std::string_view text)
{
    char* const copy = m_arena.allocate(text.size());
    std::memcpy(copy, text.data(), text.size());
    return std::string_view(copy, text.size());
}
