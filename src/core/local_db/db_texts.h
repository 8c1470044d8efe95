#pragma once

// Where the texts of a database's records lie: the file as it was read (kept mapped where the
// file system lets a mapped file be replaced, else read into memory) and the lines of each
// transaction written since, copied end to end into an arena of huge pages (huge_page_arena.h):
// a download's texts are the bulk of the fresh memory it touches. Records hold views into them;
// nothing is let go of before the store is replaced whole, which only a compaction does once it
// has rewritten the file.
//
// So memory holds what the file holds, no more: opening makes no copy of a record's text, and a
// compaction, which drops the superseded lines from the file, drops them from memory too.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "core/memory/huge_page_arena.h"

class QFile;

class DbTexts {
public:
    DbTexts();
    ~DbTexts();
    DbTexts(DbTexts&&) noexcept;
    DbTexts& operator=(DbTexts&&) noexcept;
    DbTexts(const DbTexts&) = delete;
    DbTexts& operator=(const DbTexts&) = delete;

    // The whole text of the file at `path`, held until the store goes; none when it cannot be
    // read (`error` says why). Called once, on an empty store.
    std::optional<std::string_view> readFile(const QString& path, QString* error);
    // Holds a copy of `text`, from now on at the view returned.
    std::string_view keep(std::string_view text);

private:
    // The file when it is kept mapped; it stays open while mapped.
    std::unique_ptr<QFile> m_mapped;
    // The texts kept, which never move.
    HugePageArena m_arena;
};
