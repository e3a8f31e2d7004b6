/*
 * Replaces and removes a group of files together, keeping a backup of each old one. replace and
 * remove only queue steps; commit does the slow copying and flushing first, then locks the
 * folders, copies again any target that changed meanwhile, and runs the steps as a series of
 * renames. Each step counts its progress in `done`, and when one throws, undo uses that count to
 * take the steps back, last first. Temporary names are registered before their files are made and
 * unregistered once the files are renamed or removed.
 */
#include "base/FileTransaction.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/TempFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core {
namespace fs = std::filesystem;

namespace {

// Must be called straight after the failing call, before anything else can set errno.
std::error_code lastError()
{
#ifdef _WIN32
    // The C library reports a file that another program holds open as EACCES; the system's own
    // code tells it apart from a missing permission.
    const unsigned long system = _doserrno;
    if (errno == EACCES && (system == ERROR_SHARING_VIOLATION || system == ERROR_LOCK_VIOLATION))
        return {static_cast<int>(system), std::system_category()};
#endif
    return {errno, std::generic_category()};
}

// The path is both the name shown to the user and the one searched for a file in a folder's place.
[[noreturn]] void failWith(std::string_view pattern, const fs::path& path, std::error_code error)
{
    throw FormatError(fillMessage(pattern, {pathToUtf8(path), reasonText(error, path)}));
}

// A file descriptor that closes itself.
class Fd
{
public:
    explicit Fd(int fd) noexcept
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0) {
#ifdef _WIN32
            _close(m_fd);
#else
            ::close(m_fd);
#endif
        }
    }
    // A copy would close the same descriptor twice.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const noexcept
    {
        return m_fd;
    }
    // Closes now; false when closing reports an error (a write that failed late).
    bool close() noexcept
    {
#ifdef _WIN32
        const bool ok = _close(m_fd) == 0;
#else
        const bool ok = ::close(m_fd) == 0;
#endif
        // Cleared even when closing failed: the number may already belong to another file, which
        // the destructor would then close.
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

int openNative(const fs::path& path, int flags, int mode = 0)
{
#ifdef _WIN32
    // Without _O_BINARY the C library would translate line ends and the copy would differ from its
    // source.
    return _wopen(path.c_str(), flags | _O_BINARY, mode);
#else
    // O_CLOEXEC keeps the descriptor out of programs started by this process.
    return ::open(path.c_str(), flags | O_CLOEXEC, mode);
#endif
}

bool flushToDisk(int fd)
{
#ifdef _WIN32
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

// Copies the bytes of `from` to the new file `to` and gives it `from`'s permissions; the copy is on
// stable storage when this returns. Throws std::system_error.
void copyDurably(const fs::path& from, const fs::path& to)
{
    // On a failure the half-written `to` stays behind; the callers remove it.
    Fd in(openNative(from, O_RDONLY));
    if (in.get() < 0)
        throw std::system_error(lastError());
    struct stat info
    {
    };
    if (::fstat(in.get(), &info) != 0)
        throw std::system_error(lastError());
#ifdef _WIN32
    Fd out(openNative(to, _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE));
#else
    // O_EXCL refuses a name that already exists instead of writing into it. The copy is readable
    // by its owner alone until the source's permissions are set after the last byte.
    Fd out(openNative(to, O_WRONLY | O_CREAT | O_EXCL, 0600));
#endif
    if (out.get() < 0)
        throw std::system_error(lastError());
    std::string buffer(std::size_t{1} << 20, '\0');
    for (;;) {
#ifdef _WIN32
        const int got = _read(in.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
#else
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
#endif
        // A signal can interrupt the read before any byte arrives; that is no failure, and the
        // read is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::system_error(lastError());
        if (got == 0)
            break;
        const char* data = buffer.data();
        auto left = static_cast<std::size_t>(got);
        // A write may take fewer bytes than it was given: with 1000 left and 600 taken, the next
        // round writes the last 400.
        while (left > 0) {
#ifdef _WIN32
            const int put = _write(out.get(), data, static_cast<unsigned>(left));
#else
            const ssize_t put = ::write(out.get(), data, left);
#endif
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                throw std::system_error(lastError());
            data += put;
            left -= static_cast<std::size_t>(put);
        }
    }
#ifndef _WIN32
    ::fchmod(out.get(), info.st_mode & 07777);
#endif
    if (!flushToDisk(out.get()))
        throw std::system_error(lastError());
    // Some file systems report a failed write only on closing, and the destructor would drop that
    // error.
    if (!out.close())
        throw std::system_error(lastError());
}

// Gives `file` the permissions of `model`, as far as the system lets us.
void copyPermissions(const fs::path& model, const fs::path& file) noexcept
{
    // Errors are dropped here: a file with other permissions does not stop the commit.
    std::error_code ec;
    const fs::perms perms = fs::status(model, ec).permissions();
    if (!ec)
        fs::permissions(file, perms, fs::perm_options::replace, ec);
}

bool isFolder(const fs::path& path)
{
    std::error_code ec;
    // The entry itself is examined, so a link to a folder is not a folder here; a rename would
    // replace the link, not what it points to.
    return fs::is_directory(fs::symlink_status(path, ec));
}

bool entryExists(const fs::path& path)
{
    std::error_code ec;
    // A link whose target is gone still counts as an entry, since it occupies the name.
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path folderOf(const fs::path& path)
{
    // A bare name such as "a.txt" has an empty parent, which could not be opened or locked; "."
    // stands for it.
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

// How long a commit waits for a folder that another process is putting files in: its renames take
// milliseconds, a few of them in a row well under a second.
constexpr std::chrono::milliseconds kLockPatience{5000};

} // namespace

// When the file cannot be examined, the id comes back as it was default-constructed. With
// followLinks false, a link is identified as itself.
FileId fileIdOf(const fs::path& path, bool followLinks) noexcept
{
    FileId id;
#ifdef _WIN32
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Asks for no access rights, only for the attributes, so a file that another program holds
    // open can still be identified. The backup flag is what lets folders be opened too.
    HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info)) {
        id.volume = info.dwVolumeSerialNumber;
        // Joins two 32-bit halves: high 1 and low 5 give 4294967301.
        id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        id.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
        id.time = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32)
                                            | info.ftLastWriteTime.dwLowDateTime);
    }
    CloseHandle(handle);
#else
    struct stat info
    {
    };
    if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
        return id;
    id.volume = static_cast<std::uint64_t>(info.st_dev);
    id.index = static_cast<std::uint64_t>(info.st_ino);
    id.size = static_cast<std::uint64_t>(info.st_size);
#ifdef __APPLE__
    id.time = static_cast<std::int64_t>(info.st_mtimespec.tv_sec) * 1000000000 + info.st_mtimespec.tv_nsec;
#else
    // Nanoseconds here and 100 ns units on Windows; the times are only good for comparing ids
    // taken on the same system.
    id.time = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#endif
#endif
    return id;
}

void syncFile(const fs::path& path)
{
#ifdef _WIN32
    // Opened for writing because Windows flushes only handles that have write access.
    Fd fd(openNative(path, _O_RDWR));
#else
    Fd fd(openNative(path, O_RDONLY));
#endif
    if (fd.get() < 0 || !flushToDisk(fd.get()))
        throw std::system_error(lastError());
}

void syncFolder(const fs::path& folder) noexcept
{
#ifndef _WIN32
    // Folders cannot be opened for this on Windows; there the renames write through.
    Fd fd(openNative(folder, O_RDONLY | O_DIRECTORY));
    // Makes the renames in the folder last through a power loss. A failure is ignored, as the
    // function has no way to report it.
    if (fd.get() >= 0)
        ::fsync(fd.get());
#else
    (void)folder;
#endif
}

#ifdef _WIN32
namespace {

// Windows refuses to replace a file that another program holds open with "access denied"; a file
// that cannot even be opened for deletion beside the others who have it open is such a file.
bool heldOpenElsewhere(const fs::path& path)
{
    // Shares everything itself, so a sharing violation can only come from a handle that does not
    // allow deletion.
    HANDLE handle = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

} // namespace
#endif

void renameReplacing(const fs::path& from, const fs::path& to, std::error_code& ec)
{
#ifdef _WIN32
    ec.clear();
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return;
    // Saved before heldOpenElsewhere runs, because its own calls overwrite the last error.
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && heldOpenElsewhere(to))
        error = ERROR_SHARING_VIOLATION;
    ec = std::error_code(static_cast<int>(error), std::system_category());
#else
    fs::rename(from, to, ec);
#endif
}

// The copy is completed under a temporary name and only then renamed over `to`, so a failed copy
// leaves the previous backup untouched.
void backupCopy(const fs::path& from, const fs::path& to)
{
    if (isFolder(to))
        failWith(msg::CannotBackup, from, std::make_error_code(std::errc::is_a_directory));
    const fs::path temp = temporaryNameFor(from);
    registerTemporary(temp);
    std::error_code ec;
    try {
        copyDurably(from, temp);
    } catch (const std::system_error& e) {
        ec = e.code();
    }
    if (!ec)
        renameReplacing(temp, to, ec);
    // Failures of the copy and of the rename meet here, so the temporary file is removed in both
    // cases.
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        unregisterTemporary(temp);
        failWith(msg::CannotBackup, from, ec);
    }
    unregisterTemporary(temp);
    syncFolder(folderOf(to));
}

FileTransaction::~FileTransaction()
{
    // Removes what was not renamed into place, including the files handed to replace if commit
    // never ran. A stash is left alone: after a failed undo it can hold the only copy of the
    // earlier backup.
    for (Step& step : m_steps) {
        discard(step.temp);
        discard(step.backupTemp);
    }
}

void FileTransaction::discard(fs::path& temp) noexcept
{
    if (temp.empty())
        return;
    std::error_code ec;
    fs::remove(temp, ec);
    unregisterTemporary(temp);
    // The empty path makes a second call do nothing.
    temp.clear();
}

// Nothing on disk changes until commit. The transaction owns `temp` from here on and deletes it if
// it is not used.
void FileTransaction::replace(fs::path target, fs::path temp, fs::path backup)
{
    m_steps.push_back({std::move(target), std::move(temp), std::move(backup), {}, {}, false, {}, {}, {}, 0});
}

void FileTransaction::remove(fs::path target, fs::path backup)
{
    // The empty temp is what marks a step as a removal in prepare, run and commit.
    m_steps.push_back({std::move(target), {}, std::move(backup), {}, {}, false, {}, {}, {}, 0});
}

// Does everything for a step that can be done without touching the target or its backup. It may
// run twice, the second time under the lock.
void FileTransaction::prepare(Step& step)
{
    std::error_code ec;
    const fs::file_status status = fs::status(step.target, ec);
    if (fs::is_directory(status))
        failWith(msg::CannotWrite, step.target, std::make_error_code(std::errc::is_a_directory));
    step.existed = fs::is_regular_file(status);
    // The file keeps its identity when renamed, so undo can later tell whether the target is still
    // the one put there.
    if (!step.temp.empty())
        step.tempId = fileIdOf(step.temp, false);
    if (!step.existed)
        return;
    // Taken before the copy, so that a change made while copying still shows up in targetChanged.
    step.targetId = fileIdOf(step.target, true);
    if (isFolder(step.backup))
        failWith(msg::CannotBackup, step.target, std::make_error_code(std::errc::is_a_directory));
    step.backupTemp = temporaryNameFor(step.target);
    registerTemporary(step.backupTemp);
    try {
        copyDurably(step.target, step.backupTemp);
    } catch (const std::system_error& e) {
        discard(step.backupTemp);
        failWith(msg::CannotBackup, step.target, e.code());
    }
    step.backupId = fileIdOf(step.backupTemp, false);
    // The new contents take over the old target's permissions before the rename, so the target
    // never appears with others.
    if (!step.temp.empty())
        copyPermissions(step.target, step.temp);
}

bool FileTransaction::targetChanged(const Step& step) const
{
    std::error_code ec;
    const bool exists = fs::is_regular_file(fs::status(step.target, ec));
    // The first test catches a target that appeared or vanished, the second one that is now
    // another file or was modified.
    return exists != step.existed || (exists && fileIdOf(step.target, true) != step.targetId);
}

void FileTransaction::lockFolders(const std::set<fs::path>& folders, std::list<FolderLock>& locks) const
{
    std::vector<fs::path> locked;
    // The set is sorted, so processes that lock the same folder names take them in the same order
    // and do not end up waiting for each other.
    for (const fs::path& folder : folders) {
        // One folder by two names is locked once: a second lock would wait for the first.
        const bool again = std::any_of(locked.begin(), locked.end(), [&](const fs::path& other) {
            std::error_code ec;
            return fs::equivalent(folder, other, ec);
        });
        if (again)
            continue;
        // The list keeps earlier locks in place as new ones are added, so a lock is never moved
        // while held.
        if (locks.emplace_back().acquire(folder, kLockPatience)) {
            locked.push_back(folder);
            continue;
        }
        // Name the file another process is writing, as far as its temporary files tell.
        std::vector<const fs::path*> targets;
        for (const Step& step : m_steps)
            if (folderOf(step.target) == folder)
                targets.push_back(&step.target);
        const auto writing = std::find_if(targets.begin(), targets.end(),
                                          [](const fs::path* target) { return writtenByAnotherProcess(*target); });
        // front() is valid because commit builds the folders from the targets, so at least one
        // step belongs to this folder.
        const fs::path* busy = writing != targets.end() ? *writing : targets.front();
        throw FormatError(fillMessage(msg::CannotWrite, {pathToUtf8(*busy), msg::Busy}));
    }
}

// `done` tells undo how far the step came: 1 when the old backup is out of the way, 2 when the new
// backup is in place, 3 when the target itself has changed. A target that did not exist has no
// backup and goes from 0 straight to 3.
void FileTransaction::run(Step& step)
{
    std::error_code ec;
    if (step.existed) {
        if (entryExists(step.backup)) {
            // The earlier backup is set aside rather than overwritten, because undo has to be able
            // to put it back.
            step.stash = temporaryNameFor(step.target);
            registerTemporary(step.stash);
            renameReplacing(step.backup, step.stash, ec);
            if (ec) {
                unregisterTemporary(step.stash);
                step.stash.clear();
                failWith(msg::CannotBackup, step.target, ec);
            }
        }
        step.done = 1;
        // If this fails, `done` is 1 and undo only brings the stash back.
        renameReplacing(step.backupTemp, step.backup, ec);
        if (ec)
            failWith(msg::CannotBackup, step.target, ec);
        unregisterTemporary(step.backupTemp);
        step.backupTemp.clear();
        step.done = 2;
    }
    if (!step.temp.empty()) {
        // The old contents are already under the backup name here, so a failure loses nothing.
        renameReplacing(step.temp, step.target, ec);
        if (ec)
            failWith(msg::CannotWrite, step.target, ec);
        unregisterTemporary(step.temp);
        step.temp.clear();
        step.done = 3;
    } else if (step.existed) {
        // A removal that fails leaves the file; it has its backup, and nothing else depends on it.
        if (fs::remove(step.target, ec))
            step.done = 3;
    }
}

// Walks back from the recorded stage and ignores errors, as it runs while another failure is being
// reported.
void FileTransaction::undo(Step& step) noexcept
{
    // Only files this transaction made move: whatever another process put there stays.
    std::error_code ec;
    if (step.done == 3) {
        if (step.existed) {
            // Renaming the backup onto the target restores the old contents after a replacement
            // and after a removal alike.
            if (fileIdOf(step.backup, false).sameFileAs(step.backupId))
                renameReplacing(step.backup, step.target, ec); // the copy of the old target goes back
        } else if (fileIdOf(step.target, false).sameFileAs(step.tempId)) {
            fs::remove(step.target, ec);
        }
        // Goes to 1 and not 2: the rename used up the new backup, so there is none left to delete.
        step.done = 1;
    }
    if (step.done == 2) {
        if (fileIdOf(step.backup, false).sameFileAs(step.backupId))
            fs::remove(step.backup, ec);
        step.done = 1;
    }
    if (step.done == 1 && !step.stash.empty()) {
        // If this rename fails, the stash keeps its name and its file, and the earlier backup
        // survives there.
        renameReplacing(step.stash, step.backup, ec);
        if (!ec) {
            unregisterTemporary(step.stash);
            step.stash.clear();
        }
    }
    step.done = 0;
}

// The order matters: copies and flushes come before the locks, so that other processes mostly wait
// only for renames, and every step is prepared before the first one runs, so a failure in
// preparing leaves all targets as they were.
void FileTransaction::commit()
{
    std::set<fs::path> folders;
    for (Step& step : m_steps) {
        removeLeftoversOf(step.target);
        folders.insert(folderOf(step.target));
    }
    for (Step& step : m_steps) {
        prepare(step);
        if (!step.temp.empty()) {
            try {
                // The contents must be on disk before the rename; otherwise a power loss could
                // leave the target's name on an empty or partial file.
                syncFile(step.temp);
            } catch (const std::system_error& e) {
                failWith(msg::CannotWrite, step.target, e.code());
            }
        }
    }
    for (const fs::path& folder : folders)
        syncFolder(folder);

    std::list<FolderLock> locks;
    lockFolders(folders, locks);
    const InterruptHold hold;
    // A target that another process replaced meanwhile is backed up as it is now.
    for (Step& step : m_steps) {
        if (targetChanged(step)) {
            // Dropped first, because prepare stores a new name in backupTemp and the old copy
            // would be left on disk.
            discard(step.backupTemp);
            prepare(step);
        }
    }
    // Declared outside the try so that the handler knows which step failed.
    std::size_t i = 0;
    try {
        for (; i < m_steps.size(); ++i)
            run(m_steps[i]);
    } catch (...) {
        // Starts with the failed step itself, which may be half done: with i = 2 the steps 2, 1
        // and 0 are undone in that order.
        for (std::size_t k = i + 1; k-- > 0;)
            undo(m_steps[k]);
        throw;
    }
    locks.clear();
    // From here nothing can be undone: the new files and backups are in place, and the stashed
    // earlier backups are deleted.
    for (Step& step : m_steps)
        discard(step.stash);
    // The second pass makes the renames themselves durable; the first covered only the temporary
    // files.
    for (const fs::path& folder : folders)
        syncFolder(folder);
}

} // namespace core
