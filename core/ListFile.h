#pragma once

#include "LineList.h"

#include <filesystem>
#include <string_view>

// List files on disk: every line followed by CR LF, the bytes as the list holds them, no BOM.
// Files are named by Unicode paths throughout.
namespace core {

// The bytes of a list file.
std::string listFileBytes(const LineList& lines);

// True for an existing file that is not a folder.
bool fileExists(const std::filesystem::path& path);

// "NAME.~": the backup of a file replaced by a save.
std::filesystem::path backupPathOf(const std::filesystem::path& path);

// The path less its last 4 characters, then `suffix` (".~DAT", ".~INX").
std::filesystem::path jobBackupPathOf(const std::filesystem::path& path, std::string_view suffix);

// Copies `from` to `to`, replacing `to`. Throws FormatError naming `from` when it cannot.
void backupCopy(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes a file. Throws FormatError naming it when it exists and cannot be deleted.
void deleteFile(const std::filesystem::path& path);

// A list file written beside its target under a temporary name; commit() puts it in place in one
// rename, so the target is either its old self or the whole new list. Dropped uncommitted, the
// temporary file is removed.
class PendingListFile
{
public:
    // Writes the temporary file; throws FormatError naming `target` when it cannot.
    PendingListFile(std::filesystem::path target, const LineList& lines);
    ~PendingListFile();
    PendingListFile(PendingListFile&& other) noexcept;
    PendingListFile& operator=(PendingListFile&&) = delete;
    PendingListFile(const PendingListFile&) = delete;
    PendingListFile& operator=(const PendingListFile&) = delete;

    const std::filesystem::path& target() const noexcept { return m_target; }

    // Throws FormatError naming the target when the rename fails; the temporary file is removed.
    void commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
};

// Writes a list file in one step (a PendingListFile committed at once).
void writeListFile(const std::filesystem::path& path, const LineList& lines);

} // namespace core
