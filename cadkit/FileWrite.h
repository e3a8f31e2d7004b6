#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace core {
class PendingFile;
}

// Writing a drawing file as one transaction: the bytes go to a temporary file in the target's folder,
// are flushed to the disk, and replace the target in one rename. On any failure the temporary file
// is removed and the target keeps what it held.
namespace cadkit {

struct FileWriteResult
{
    bool ok = false;
    // Why the file was not written, for people (UTF-8); empty on success.
    std::string reason;

    explicit operator bool() const noexcept { return ok; }
};

// Has `write` fill the stream of `file` (seekable, binary) and finishes the file. Returns an empty text
// once every byte is written, else the reason for people (UTF-8, Turkish for the system's known
// failures): the first failed write, or the text of a std::exception that `write` threw.
std::string writeDrawing(core::PendingFile& file, const std::function<bool(std::ostream&)>& write);

// `write` fills the stream (seekable, binary) and returns false when it could not; its own failures
// may also be thrown as std::exception, whose text then becomes the reason.
FileWriteResult writeFileAtomically(const std::filesystem::path& target,
                                    const std::function<bool(std::ostream&)>& write);

} // namespace cadkit
