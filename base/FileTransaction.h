#pragma once

#include "base/FolderLock.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <set>
#include <vector>

// Putting several files in place together: all of them, or none.
namespace core {

// What tells one file from another, and a file from its changed self.
struct FileId
{
    std::uint64_t volume = 0, index = 0, size = 0;
    std::int64_t time = 0;
    bool operator==(const FileId&) const = default;
    // The same file, whatever happened to its content since.
    bool sameFileAs(const FileId& other) const noexcept
    {
        return index != 0 && index == other.index && volume == other.volume;
    }
};

// The identity of the file at `path` (of the link itself unless `followLinks`); all zero when there
// is none.
FileId fileIdOf(const std::filesystem::path& path, bool followLinks) noexcept;

// The steps of one transaction run in the order they were added. commit() first copies every
// existing target to a temporary file beside its backup (with the target's permissions) and makes
// every new file durable; only then does it replace files: each target's old backup steps aside,
// the copy becomes its backup, the new file takes the target's name. When a step fails, the steps
// done are undone in reverse, so that every target and every backup is as before; the error names
// the file that failed. A backup name that is a symbolic link is replaced, never written through.
//
// Other processes may put the same files in place at the same time: the renames hold an exclusive
// lock on each target folder, so that two transactions never interleave; a target that another one
// replaced after it was copied is copied again under the lock, and an undo moves only the files this
// transaction made. A folder that stays locked longer than a short wait fails the commit with a
// message naming the file that the other process is writing.
class FileTransaction
{
public:
    FileTransaction() = default;
    ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // Puts `temp`, a finished temporary file beside `target` (see temporaryNameFor), in place of
    // `target`; an existing target is copied to `backup` first. The transaction owns `temp` from now on
    // and removes it when the transaction is not committed.
    void replace(std::filesystem::path target, std::filesystem::path temp, std::filesystem::path backup);
    // Removes `target`, when it exists, after copying it to `backup`.
    void remove(std::filesystem::path target, std::filesystem::path backup);

    bool empty() const noexcept { return m_steps.empty(); }

    // Throws FormatError naming the file whose write or backup failed.
    void commit();

private:
    struct Step
    {
        std::filesystem::path target;
        std::filesystem::path temp; // empty for a removal
        std::filesystem::path backup;
        std::filesystem::path backupTemp; // the copy of the target that becomes its backup
        std::filesystem::path stash; // the old backup while the step is not finished
        bool existed = false;
        FileId targetId; // the target as it was copied
        FileId tempId, backupId; // the new file and the backup's copy, as this transaction made them
        int done = 0; // how far run() came: 1 old backup aside, 2 new backup in place, 3 target replaced
    };

    void prepare(Step& step);
    bool targetChanged(const Step& step) const;
    void lockFolders(const std::set<std::filesystem::path>& folders, std::list<FolderLock>& locks) const;
    void run(Step& step);
    void undo(Step& step) noexcept;
    void discard(std::filesystem::path& temp) noexcept;

    std::vector<Step> m_steps;
};

// Copies `from` to `to`, replacing `to` in one rename: the copy is written beside `from` under a
// temporary name with `from`'s permissions, so a failure or a kill leaves `to` as it was, and a `to`
// that is a symbolic link is replaced, not written through. Throws FormatError naming `from`.
void backupCopy(const std::filesystem::path& from, const std::filesystem::path& to);

// Durable file operations: the data of a file, and a folder's entries, on stable storage.
void syncFile(const std::filesystem::path& path);
void syncFolder(const std::filesystem::path& folder) noexcept;

// Renames `from` to `to`, replacing a file or link at `to`.
void renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

} // namespace core
