#pragma once

#include <chrono>
#include <filesystem>

// One process at a time puts files in place in a folder.
namespace core {

// An exclusive lock on a folder, held by every process of this program for the span of its renames
// there. It leaves no file in the folder, and the system releases it when the process ends however
// it ends (on POSIX a flock on the folder itself, on Windows a mutex named after the folder's
// identity). A folder that cannot be opened for the lock is not locked.
class FolderLock
{
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Waits up to `patience` for the lock on `folder`; false when another process holds it still.
    bool acquire(const std::filesystem::path& folder, std::chrono::milliseconds patience);

private:
#ifdef _WIN32
    void* m_mutex = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace core
