#include "cadkit/FileWrite.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/FileTransaction.h"
#include "base/PendingFile.h"
#include "base/TempFiles.h"

#include <system_error>

namespace cadkit {

namespace fs = std::filesystem;

namespace {

// The bytes on the disk, then the rename, then the folder's entry on the disk too.
bool putInPlace(const fs::path& temp, const fs::path& target, std::string& reason)
{
    try {
        core::syncFile(temp);
    } catch (const std::system_error& e) {
        reason = core::reasonText(e.code());
        return false;
    }
    std::error_code ec;
    core::renameReplacing(temp, target, ec);
    if (ec) {
        reason = core::reasonText(ec);
        return false;
    }
    core::syncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
    return true;
}

} // namespace

std::string writeDrawing(core::PendingFile& file, const std::function<bool(std::ostream&)>& write)
{
    try {
        if (!write(file.stream())) {
            // A writer that stops without a failed write is the drawing's own failure.
            const std::string failure = file.failure();
            return failure.empty() ? std::string("çizim yazılamadı") : failure;
        }
        file.finish();
    } catch (const core::WriteFailure& e) {
        return e.reason();
    } catch (const std::exception& e) {
        // A write that failed first is the reason, even when the writer went on and threw.
        const std::string failure = file.failure();
        return failure.empty() ? std::string(e.what()) : failure;
    }
    return {};
}

FileWriteResult writeFileAtomically(const fs::path& target, const std::function<bool(std::ostream&)>& write)
{
    std::string reason;
    try {
        core::PendingFile file(target);
        reason = writeDrawing(file, write);
        if (reason.empty()) {
            const fs::path temp = file.temp();
            if (putInPlace(temp, target, reason))
                core::unregisterTemporary(file.release());
        }
    } catch (const core::WriteFailure& e) {
        reason = e.reason();
    }
    if (!reason.empty())
        return {false, core::fillMessage(core::msg::CannotWrite, {core::pathToUtf8(target), reason})};
    return {true, {}};
}

} // namespace cadkit
