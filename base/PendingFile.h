#pragma once

#include "base/Errors.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

// A new file made beside the file it is to replace, for a FileTransaction to put in place.
namespace core {

// A write that failed: what() is the whole message, naming the target ("... dosyası yazılamadı. ..."),
// reason() the system's reason alone, in Turkish where the case is known (see reasonText).
class WriteFailure : public FormatError
{
public:
    WriteFailure(const std::filesystem::path& target, std::string reason);
    const std::string& reason() const noexcept { return m_reason; }

private:
    std::string m_reason;
};

// The file is written under a registered temporary name beside `target` (temporaryNameFor), so that
// an interrupt and the next run's clean-up both find it, through a binary, seekable stream whose
// every write is checked: the first failed write makes the stream bad and is kept for finish(). No
// error waits for a destructor: finish() writes out what the stream buffers and closes the file, and
// says so when anything failed. Dropped before release(), the temporary file is removed.
class PendingFile
{
public:
    // Throws WriteFailure naming `target` when the temporary file cannot be made.
    explicit PendingFile(std::filesystem::path target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::ostream& stream() noexcept;
    const std::filesystem::path& target() const noexcept { return m_target; }
    const std::filesystem::path& temp() const noexcept { return m_temp; }

    // The reason of the first failed write so far (Turkish where known); empty when none failed.
    std::string failure() const;

    // Writes out what is buffered and closes the file. Throws WriteFailure naming the target with the
    // reason of the first failed write, or of closing; a stream made bad by its writer without a
    // failed write counts as an input/output error.
    void finish();
    // finish(), then hands the temporary file to the caller (FileTransaction::replace), who owns it
    // from then on.
    std::filesystem::path release();

private:
    class Buffer;

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::unique_ptr<Buffer> m_buffer;
    std::unique_ptr<std::ostream> m_stream;
};

} // namespace core
