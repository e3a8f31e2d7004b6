#pragma once

#include "base/Codepage.h"
#include "core/LineList.h"
#include "tests/support/TempFolder.h"

#include <string>
#include <vector>

namespace testutil {

using Lines = std::vector<std::string>;

inline core::LineList lines(const Lines& l)
{
    core::LineList out;
    for (const std::string& s : l)
        out.push_back(s);
    return out;
}

inline std::string joinCrLf(const Lines& l)
{
    std::string out;
    for (const std::string& s : l)
        out += s + "\r\n";
    return out;
}

} // namespace testutil
