#pragma once

#include <filesystem>

// Temporary files beside the files they will replace, and their removal when the process is
// interrupted or was killed.
namespace core {

// A name beside `target`, in its folder: the target's file name, ".~tmp", the process id, "-" and a
// counter. A long file name is cut so that the whole name stays within 255 characters.
std::filesystem::path temporaryNameFor(const std::filesystem::path& target);

// Temporary files this process has made and not yet put in place or removed. They are what
// removeTemporaryFiles() removes.
void registerTemporary(const std::filesystem::path& path);
void unregisterTemporary(const std::filesystem::path& path) noexcept;
// Safe to call from a signal handler.
void removeTemporaryFiles() noexcept;

// Removes the temporary files that a process no longer running left beside `target` (one that was
// killed, or lost its power, while writing it). Files of running processes stay.
void removeLeftoversOf(const std::filesystem::path& target) noexcept;

// True when another running process has a temporary file beside `target`: it is writing that file.
bool writtenByAnotherProcess(const std::filesystem::path& target) noexcept;

// From now on SIGINT, SIGTERM and SIGHUP (Ctrl+C and closing the console on Windows) remove the
// registered temporary files before the process ends as the signal would have ended it.
void removeTemporaryFilesOnInterrupt();

// While an object lives, such a signal waits: files being put in place are never left half done.
// The signal takes effect when the last one ends.
class InterruptHold
{
public:
    InterruptHold() noexcept;
    ~InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;
};

} // namespace core
