#include "base/FolderLock.h"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace core {

#ifdef _WIN32

namespace {

// "Local\M47Format-folder-" and the folder's volume serial and file index: every name of the folder
// (a different spelling, a junction, a share) gives the same mutex.
bool mutexNameOf(const std::filesystem::path& folder, wchar_t (&name)[96])
{
    HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known)
        return false;
    std::swprintf(name, 96, L"Local\\M47Format-folder-%08lx-%08lx%08lx", info.dwVolumeSerialNumber, info.nFileIndexHigh,
                  info.nFileIndexLow);
    return true;
}

} // namespace

FolderLock::~FolderLock()
{
    if (m_mutex) {
        ReleaseMutex(m_mutex);
        CloseHandle(m_mutex);
    }
}

bool FolderLock::acquire(const std::filesystem::path& folder, std::chrono::milliseconds patience)
{
    wchar_t name[96];
    if (!mutexNameOf(folder, name))
        return true;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (!mutex)
        return true;
    // An abandoned mutex belonged to a process that ended while holding it: it is ours now.
    const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(patience.count()));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return false;
    }
    m_mutex = mutex;
    return true;
}

#else

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor releases the lock
}

bool FolderLock::acquire(const std::filesystem::path& folder, std::chrono::milliseconds patience)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    auto pause = std::chrono::milliseconds(1);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // A file system without such locks: the renames go ahead unguarded, as before there were any.
            ::close(fd);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    m_fd = fd;
    return true;
}

#endif

} // namespace core
