// A program that must fail: its two tests show that under wine a failed assertion, and a crash on
// every run, reach ctest as failures.
#include <gtest/gtest.h>

#include <windows.h>

namespace
{

TEST(FailureReport, AFailedAssertion)
{
    EXPECT_EQ(2 + 2, 5) << "deliberately false";
}

// Run with --gtest_catch_exceptions=0, or GoogleTest turns the crash into an ordinary failure.
TEST(FailureReport, ACrash)
{
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

} // namespace
