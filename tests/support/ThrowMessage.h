#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

// EXPECT_THROW_MSG(statement, ExceptionType, "what()"): the statement throws ExceptionType whose
// what() is the expected text word for word. A statement that throws nothing, another type or
// another text fails the test with what it did instead; the test goes on either way.
#define EXPECT_THROW_MSG(statement, ExceptionType, message)                                                            \
    EXPECT_TRUE(::testutil::throwsWithMessage<ExceptionType>([&] { statement; }, #statement, #ExceptionType, (message)))

namespace testutil {

// The what() of the exception being handled, for a statement that threw the wrong type.
inline std::string currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return std::string("an exception with \"") + e.what() + "\"";
    } catch (...) {
        return "an exception that is no std::exception";
    }
}

template <typename Exception, typename Statement>
::testing::AssertionResult throwsWithMessage(Statement&& statement, const char* statementText, const char* typeName,
                                             const std::string& expected)
{
    try {
        statement();
    } catch (const Exception& e) {
        if (expected == e.what())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << statementText << " threw " << typeName << " with\n  \"" << e.what()
                                             << "\"\nwhere the test expects\n  \"" << expected << "\"";
    } catch (...) {
        return ::testing::AssertionFailure()
               << statementText << " threw " << currentExceptionText() << ", not " << typeName;
    }
    return ::testing::AssertionFailure() << statementText << " threw nothing; the test expects " << typeName
                                         << " with \"" << expected << "\"";
}

} // namespace testutil
