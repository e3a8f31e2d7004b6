#include "cadview/CadArchive.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/FileTransaction.h"
#include "base/PendingFile.h"
#include "base/TempFiles.h"
#include "cadview/CadTexts.h"
#include "core/LineList.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <system_error>

namespace cadview {

namespace fs = std::filesystem;

namespace {

// libzip takes file names as UTF-8 on Windows and as the system's bytes elsewhere.
std::string zipName(const fs::path& path)
{
#ifdef _WIN32
    return core::pathToUtf8(path);
#else
    return path.string();
#endif
}

std::string reason(std::string_view what, const std::string& detail)
{
    std::string text(what);
    if (!detail.empty())
        text.append(" (").append(detail).append(")");
    return text;
}

std::string openError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = reason(texts::ArchiveNotOpened, zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

void reportProgress(zip_t*, double done, void* state)
{
    (*static_cast<const ArchiveProgress*>(state))(done);
}

// libzip writes the archive into the pending file's stream through this source, so that it makes no
// temporary file of its own: the only one is the pending file, registered and named for clean-up.
// The archive is new: it reads as a file that does not exist yet. A failed write is not told to
// libzip, which does not free all it holds when a write fails part-way: the source keeps the
// positions itself, the stream keeps the first failure, and finishing the pending file reports it.
struct StreamTarget
{
    std::ostream& out;
    zip_error_t error;
    zip_int64_t at = 0; // where the next byte goes
    zip_int64_t end = 0; // the size so far
};

zip_int64_t streamTargetCommand(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& target = *static_cast<StreamTarget*>(state);
    const auto failed = [&target](int zipError, int systemError) -> zip_int64_t {
        zip_error_set(&target.error, zipError, systemError);
        return -1;
    };
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
        return failed(ZIP_ER_READ, ENOENT);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&target.error, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_WRITE:
        if (target.out)
            target.out.write(static_cast<const char*>(data), static_cast<std::streamsize>(length));
        target.at += static_cast<zip_int64_t>(length);
        target.end = std::max(target.end, target.at);
        return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE: {
        const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &target.error);
        if (!args)
            return -1;
        const zip_int64_t from = args->whence == SEEK_SET ? 0 : args->whence == SEEK_CUR ? target.at : target.end;
        if (from + args->offset < 0)
            return failed(ZIP_ER_INVAL, 0);
        target.at = from + args->offset;
        if (target.out)
            target.out.seekp(target.at);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return target.at;
    default:
        return failed(ZIP_ER_OPNOTSUPP, 0);
    }
}

// One entry "doc.vec" of `size` bytes and nothing else.
std::string checkArchive(const fs::path& archive, std::uint64_t size)
{
    int code = 0;
    zip_t* za = zip_open(zipName(archive).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return openError(code);
    zip_stat_t st;
    zip_stat_init(&st);
    const bool ok = zip_get_num_entries(za, 0) == 1 && zip_stat_index(za, 0, 0, &st) == 0 && (st.valid & ZIP_STAT_NAME)
                    && std::string_view(st.name) == VecEntryName && (st.valid & ZIP_STAT_SIZE) && st.size == size;
    zip_discard(za);
    return ok ? std::string() : std::string(texts::ArchiveWithoutDrawing);
}

// Writes the archive with the entry made by `makeSource` into `file`, finishes the file, then checks
// the archive. A write of the file that failed is the reason, in the words of the lists' failures.
std::string writeArchive(core::PendingFile& file, std::uint64_t size,
                         const std::function<zip_source_t*(zip_t*)>& makeSource, const ArchiveProgress& progress)
{
    StreamTarget target{file.stream(), {}};
    zip_error_init(&target.error);
    const auto writeFailure = [&file](std::string_view what, const char* detail) {
        const std::string failure = file.failure();
        return failure.empty() ? reason(what, detail ? detail : "") : reason(texts::CopyFailed, failure);
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_function_create(streamTargetCommand, &target, &error);
    zip_t* za = out ? zip_open_from_source(out, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!za) {
        std::string text = reason(texts::ArchiveNotOpened, zip_error_strerror(&error));
        if (out)
            zip_source_free(out);
        zip_error_fini(&error);
        zip_error_fini(&target.error);
        return text;
    }
    zip_error_fini(&error);
    std::string failure;
    zip_source_t* source = makeSource(za);
    if (!source) {
        failure = reason(texts::DrawingNotRead, zip_strerror(za));
    } else {
        const std::string entry(VecEntryName);
        const zip_int64_t index = zip_file_add(za, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            failure = reason(texts::ArchiveNotWritten, zip_strerror(za));
        } else {
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
            if (progress)
                zip_register_progress_callback_with_state(za, 0.01, reportProgress, nullptr,
                                                          const_cast<ArchiveProgress*>(&progress));
            if (zip_close(za) == 0)
                za = nullptr;
            else
                failure = writeFailure(texts::ArchiveNotWritten, zip_strerror(za));
        }
    }
    if (za)
        zip_discard(za);
    zip_error_fini(&target.error);
    if (!failure.empty())
        return failure;
    try {
        file.finish();
    } catch (const core::WriteFailure& e) {
        return reason(texts::CopyFailed, e.reason());
    }
    return checkArchive(file.temp(), size);
}

// The size of the drawing file, or the reason it cannot be read.
std::string vecFileSize(const fs::path& vecFile, std::uintmax_t& size)
{
    std::error_code ec;
    size = fs::file_size(vecFile, ec);
    return ec ? reason(texts::DrawingNotRead, core::reasonText(ec)) : std::string();
}

// Writes `archive` through a pending file of its own that replaces it in one rename.
std::string replaceArchive(const fs::path& archive, const std::function<std::string(core::PendingFile&)>& write)
{
    try {
        core::PendingFile file(archive);
        std::string failure = write(file);
        if (!failure.empty())
            return failure;
        std::error_code ec;
        try {
            core::syncFile(file.temp());
        } catch (const std::system_error& e) {
            ec = e.code();
        }
        if (!ec)
            core::renameReplacing(file.temp(), archive, ec);
        if (ec)
            return reason(texts::CopyFailed, core::reasonText(ec));
        core::unregisterTemporary(file.release());
        return {};
    } catch (const core::WriteFailure& e) {
        return reason(texts::ArchiveNotOpened, e.reason());
    }
}

} // namespace

std::string zipVecFile(const fs::path& vecFile, core::PendingFile& archive, const ArchiveProgress& progress)
{
    std::uintmax_t size = 0;
    if (std::string failure = vecFileSize(vecFile, size); !failure.empty())
        return failure;
    const std::string name = zipName(vecFile);
    return writeArchive(
        archive, size, [&name](zip_t* za) { return zip_source_file(za, name.c_str(), 0, 0); }, progress);
}

std::string zipVecBytes(std::string_view vecBytes, core::PendingFile& archive, const ArchiveProgress& progress)
{
    return writeArchive(
        archive, vecBytes.size(),
        [vecBytes](zip_t* za) { return zip_source_buffer(za, vecBytes.data(), vecBytes.size(), 0); }, progress);
}

std::string zipVecFile(const fs::path& vecFile, const fs::path& archive, const ArchiveProgress& progress)
{
    std::uintmax_t size = 0;
    if (std::string failure = vecFileSize(vecFile, size); !failure.empty())
        return failure;
    return replaceArchive(archive, [&](core::PendingFile& file) { return zipVecFile(vecFile, file, progress); });
}

std::string zipVecBytes(std::string_view vecBytes, const fs::path& archive, const ArchiveProgress& progress)
{
    return replaceArchive(archive, [&](core::PendingFile& file) { return zipVecBytes(vecBytes, file, progress); });
}

} // namespace cadview
