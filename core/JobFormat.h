#pragma once

#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

// The instrument job file pair: DAT records and INX index lines, their headers, the job name and
// the end marker line.
namespace core {

inline constexpr std::string_view EndMarker = "\x1A";
inline constexpr std::size_t JobLineWidth = 126;
inline constexpr std::size_t IndexLineWidth = 18;

struct JobTime
{
    int year = 2000; // full year
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local time now.
JobTime currentJobTime();
// An instant as local time or as UTC.
JobTime jobTimeFromEpoch(std::time_t t, bool utc);

enum class HeaderForm { Dat, Inx };

// The lines of a job, each written at `out`, which has room for the bytes the Room function gives;
// each gives the line's end. A record is "C,NAME,X0,Y0,Z0,------," padded to 126 (x, y and z are
// 3-decimal number texts), an index line "C NAME" padded to 18.
std::size_t jobRecordRoom(std::string_view name, std::string_view x, std::string_view y, std::string_view z) noexcept;
char* writeJobRecord(char* out, std::string_view name, std::string_view x, std::string_view y, std::string_view z);
std::size_t indexLineRoom(std::string_view name) noexcept;
char* writeIndexLine(char* out, std::string_view name);

// The pieces of a record and of an index line before their padding, in order, each given to `put(std::string_view)`.
template <class Put>
void jobRecordPieces(Put&& put, std::string_view name, std::string_view x, std::string_view y, std::string_view z)
{
    put("C,");
    put(name);
    for (std::string_view value : {x, y, z}) {
        put(",");
        put(value);
        put("0");
    }
    put(",------,");
}
template <class Put>
void indexLinePieces(Put&& put, std::string_view name)
{
    put("C ");
    put(name);
}

// " NAME,------,------,------,N,N,yy,m,d,h,m,s," (+ "0,0," in the DAT form) padded to 126.
std::string jobHeader(std::string_view jobName, long long records, const JobTime& time, HeaderForm form);

// The job name of a cp1254 path: the file name up to its first dot or separator, a to z in
// capitals, its last 8 characters. Both "\" and "/" end a folder.
std::string JobName(std::string_view path8);

// The same rule on a UTF-8 path, counted in characters and keeping every character: the name of
// the job's files. Its cp1254 form is JobName of the path's cp1254 form.
std::string JobNameUtf8(std::string_view utf8Path);

} // namespace core
