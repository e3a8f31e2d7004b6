#pragma once

#include "cli/Convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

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

// A folder of the test's own, and the job headers' time fixed at 2024-03-05 09:07:02 UTC.
class CliFixture : public testing::Test
{
protected:
    void SetUp() override
    {
#ifdef _WIN32
        _putenv_s("SOURCE_DATE_EPOCH", "1709629622");
#else
        setenv("SOURCE_DATE_EPOCH", "1709629622", 1);
#endif
    }
    TempFolder dir;
};

} // namespace testutil
