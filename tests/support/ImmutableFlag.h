#pragma once

#include <filesystem>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace testutil {

// Sets or clears the immutable flag of a file or folder (Linux, as root): nothing can change, replace
// or remove it, nor add to a folder, whatever the permissions. False where that cannot be done.
inline bool setImmutableFlag(const std::filesystem::path& path, bool on)
{
#ifdef __linux__
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
#else
    (void)path;
    (void)on;
    return false;
#endif
}

} // namespace testutil
