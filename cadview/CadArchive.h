#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace core {
class PendingFile;
}

// The .cad drawing file: a zip archive holding one entry, "doc.vec", the drawing in the kit's own
// format.
namespace cadview {

inline constexpr std::string_view VecEntryName = "doc.vec";

// How much of the archive is written, from 0 to 1; called on the thread that writes it.
using ArchiveProgress = std::function<void(double done)>;

// Makes the zip archive `archive`, replacing a file of that name in one rename, with exactly one entry
// "doc.vec" holding the bytes of the file `vecFile`, and reads the archive back to check it. Returns an
// empty text on success, else the reason (UTF-8, the system's reasons in Turkish where known); a
// failed archive is not left behind. The archive is written under a registered temporary name
// beside its target, never under a name of the zip library's own.
std::string zipVecFile(const std::filesystem::path& vecFile, const std::filesystem::path& archive,
                       const ArchiveProgress& progress = {});

// The same with the drawing's bytes in memory.
std::string zipVecBytes(std::string_view vecBytes, const std::filesystem::path& archive,
                        const ArchiveProgress& progress = {});

// The archive written into `archive`, a file not yet in place, which is finished when this returns
// an empty text: putting it in place is the caller's.
std::string zipVecFile(const std::filesystem::path& vecFile, core::PendingFile& archive,
                       const ArchiveProgress& progress = {});
std::string zipVecBytes(std::string_view vecBytes, core::PendingFile& archive, const ArchiveProgress& progress = {});

} // namespace cadview
