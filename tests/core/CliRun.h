#pragma once

#include "cli/Convert.h"

#include <sstream>
#include <string>
#include <vector>

namespace testutil {

// What one m47conv run gave: its exit status and what it wrote to stdout and stderr.
struct Cli
{
    int status;
    std::string out;
    std::string err;
};

inline Cli runCli(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = cli::run(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace testutil
