#pragma once

#include <cstdlib>
#include <cstring>

// Skips for want of something on the machine (root, a locale, the immutable flag, a reader program)
// go through these macros. With M47_NO_SKIP=1 in the environment, as CI runs the tests, such a test
// fails with its reason instead, so that a run cannot pass by skipping what it was meant to check.
// Skips that hold by platform or build (a row for Windows only, a sanitizer that ends the process)
// stay plain GTEST_SKIP/QSKIP.
//
//   M47_SKIP("reason" << detail);   GoogleTest; the reason streams like a failure message
//   M47_QSKIP("reason");            Qt Test; a string literal

namespace testutil {

inline bool skipsFail()
{
    const char* value = std::getenv("M47_NO_SKIP");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace testutil

#define M47_NO_SKIP_PREFIX "M47_NO_SKIP=1, so this fails instead of skipping: "

#define M47_SKIP(reason)                                                                                               \
    do {                                                                                                               \
        if (::testutil::skipsFail())                                                                                   \
            GTEST_FAIL() << M47_NO_SKIP_PREFIX << reason;                                                              \
        else                                                                                                           \
            GTEST_SKIP() << reason;                                                                                    \
    } while (false)

#define M47_QSKIP(reason)                                                                                              \
    do {                                                                                                               \
        if (::testutil::skipsFail())                                                                                   \
            QFAIL(M47_NO_SKIP_PREFIX reason);                                                                          \
        else                                                                                                           \
            QSKIP(reason);                                                                                             \
    } while (false)
