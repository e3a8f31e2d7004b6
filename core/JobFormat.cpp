#include "core/JobFormat.h"

#include "core/Hesap.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace core {

JobTime jobTimeFromEpoch(std::time_t t, bool utc)
{
    std::tm tm{};
#ifdef _WIN32
    if (utc)
        gmtime_s(&tm, &t);
    else
        localtime_s(&tm, &t);
#else
    if (utc)
        gmtime_r(&t, &tm);
    else
        localtime_r(&t, &tm);
#endif
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

JobTime currentJobTime()
{
    return jobTimeFromEpoch(std::time(nullptr), false);
}

namespace {

// Spaces over the first `Width` bytes at `out`, which has room for them: a copy of a fixed size,
// which the compiler writes as a few wide stores. The line is then written over them.
template <std::size_t Width>
void blank(char* out) noexcept
{
    static constexpr auto kSpaces = [] {
        std::array<char, Width> spaces{};
        spaces.fill(' ');
        return spaces;
    }();
    std::memcpy(out, kSpaces.data(), Width);
}

// The end of a line written from `start` to `end` over a blank of `width`.
char* paddedEnd(char* start, char* end, std::size_t width)
{
    return std::max(end, start + width);
}

} // namespace

std::size_t jobRecordRoom(std::string_view name, std::string_view x, std::string_view y, std::string_view z) noexcept
{
    return std::max(JobLineWidth, name.size() + x.size() + y.size() + z.size() + 16);
}

char* writeJobRecord(char* out, std::string_view name, std::string_view x, std::string_view y, std::string_view z)
{
    char* const start = out;
    blank<JobLineWidth>(start);
    jobRecordPieces([&out](std::string_view piece) { out = putText(out, piece); }, name, x, y, z);
    return paddedEnd(start, out, JobLineWidth);
}

std::size_t indexLineRoom(std::string_view name) noexcept
{
    return std::max(IndexLineWidth, name.size() + 2);
}

char* writeIndexLine(char* out, std::string_view name)
{
    char* const start = out;
    blank<IndexLineWidth>(start);
    indexLinePieces([&out](std::string_view piece) { out = putText(out, piece); }, name);
    return paddedEnd(start, out, IndexLineWidth);
}

std::string jobHeader(std::string_view jobName, long long records, const JobTime& time, HeaderForm form)
{
    std::string out = " ";
    out += jobName;
    out += ",------,------,------,";
    const std::string n = std::to_string(records);
    out += n + ',' + n + ',';
    for (int part : {time.year % 100, time.month, time.day, time.hour, time.minute, time.second})
        out += std::to_string(part) + ',';
    if (form == HeaderForm::Dat)
        out += "0,0,";
    padRightInPlace(out, JobLineWidth);
    return out;
}

namespace {

constexpr std::size_t kJobNameLength = 8;

// The file name's first field (dots separate too), a to z in capitals.
std::string jobNameField(std::string_view path)
{
    std::string rest(path);
    std::replace(rest.begin(), rest.end(), '.', ' ');
    const auto slash = rest.find_last_of("\\/");
    if (slash != std::string::npos)
        rest.erase(0, slash + 1);
    return asciiUpper(NextField(rest));
}

} // namespace

std::string JobName(std::string_view path8)
{
    std::string name = jobNameField(path8);
    if (name.size() > kJobNameLength)
        name.erase(0, name.size() - kJobNameLength);
    return name;
}

std::string JobNameUtf8(std::string_view utf8Path)
{
    std::string name = jobNameField(utf8Path);
    // The last 8 characters: whole UTF-8 sequences go from the front.
    const auto isLead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    std::size_t chars = static_cast<std::size_t>(std::count_if(name.begin(), name.end(), isLead));
    std::size_t cut = 0;
    for (; chars > kJobNameLength; --chars) {
        ++cut;
        while (cut < name.size() && !isLead(name[cut]))
            ++cut;
    }
    name.erase(0, cut);
    return name;
}

} // namespace core
