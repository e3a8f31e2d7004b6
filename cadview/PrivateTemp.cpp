#include "cadview/PrivateTemp.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/LineList.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cadview {

namespace fs = std::filesystem;

namespace {

std::string describe(const fs::path& path, std::error_code error)
{
    return core::pathToUtf8(path) + ": " + core::reasonText(error, path);
}

#ifndef _WIN32
std::string describe(const fs::path& path, int error)
{
    return describe(path, std::error_code(error, std::generic_category()));
}

// A folder of this user that is not a link, left open to nobody else.
bool claimOwnFolder(const fs::path& path)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

fs::path makeFreshFolder(const fs::path& base, std::string& error)
{
    std::string pattern = (base / "m47format-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = describe(base, errno);
        return {};
    }
    return pattern;
}
#endif

} // namespace

PrivateTempFolder::PrivateTempFolder(fs::path base)
    : m_base(std::move(base))
{
}

fs::path PrivateTempFolder::get(std::string& error)
{
    error.clear();
#ifdef _WIN32
    // The system's temporary folder is the user's own here; the program keeps a folder of its own in
    // it, and a missing system folder is reported rather than made.
    const fs::path folder = m_base / "M47Format";
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (ec && ec != std::errc::file_exists) {
        error = describe(folder, ec);
        return {};
    }
    std::error_code ignored;
    if (!fs::is_directory(fs::symlink_status(folder, ignored))) {
        error = describe(folder, std::make_error_code(std::errc::not_a_directory));
        return {};
    }
    return folder;
#else
    if (!m_fallback.empty() && claimOwnFolder(m_fallback))
        return m_fallback;
    const fs::path folder = m_base / ("m47format-" + std::to_string(::geteuid()));
    if (::mkdir(folder.c_str(), 0700) == 0)
        return folder;
    if (const int failure = errno; failure != EEXIST) {
        error = describe(folder, failure);
        return {};
    }
    if (claimOwnFolder(folder))
        return folder;
    // The name is taken by a link, a file or a folder of another user.
    m_fallback = makeFreshFolder(m_base, error);
    return m_fallback;
#endif
}

} // namespace cadview
