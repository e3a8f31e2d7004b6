#pragma once

#include "base/Codepage.h"
#include "core/LineList.h"

#include <zip.h>

#include <filesystem>
#include <map>
#include <string>

namespace ziptest {

// Every entry of a zip archive by name, read back with libzip; empty when it does not open.
inline std::map<std::string, std::string> entries(const std::filesystem::path& archive)
{
    std::map<std::string, std::string> out;
    int error = 0;
#ifdef _WIN32
    const std::string name = core::pathToUtf8(archive); // libzip reads UTF-8 names on Windows
#else
    const std::string name = archive.string();
#endif
    zip_t* za = zip_open(name.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za)
        return out;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(za, index, 0, &st);
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        if (zip_file_t* file = zip_fopen_index(za, index, 0)) {
            const zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
            bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
            zip_fclose(file);
        }
        out[st.name] = bytes;
    }
    zip_discard(za);
    return out;
}

} // namespace ziptest
