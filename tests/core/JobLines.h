#pragma once

#include "core/Hesap.h"
#include "core/JobFormat.h"

#include <string>
#include <string_view>

// Lines of a job as the tests expect them, through the writers the readers use.
namespace testutil {

// "C,NAME,X0,Y0,Z0,------," padded to 126.
inline std::string jobRecord(std::string_view name, std::string_view x, std::string_view y, std::string_view z)
{
    std::string out;
    core::appendWritten(out, core::jobRecordRoom(name, x, y, z),
                        [&](char* at) { return core::writeJobRecord(at, name, x, y, z); });
    return out;
}

// "C NAME" padded to 18.
inline std::string indexLine(std::string_view name)
{
    std::string out;
    core::appendWritten(out, core::indexLineRoom(name), [&](char* at) { return core::writeIndexLine(at, name); });
    return out;
}

} // namespace testutil
