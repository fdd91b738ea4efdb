/*
 * Checks the two steps that turn a typed budget into bytes, each with its own table of cases.
 * ParseBudgetText reads text as megabytes and BudgetBytes scales megabytes to bytes; both report a
 * missing result as nullopt. The steps are tested apart, so 1e308 parses as a number but has no
 * byte count.
 */
#include "generation/budget.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>

namespace vantoli
{
namespace
{

#ifdef _WIN32
constexpr char kGermanLocale[] = "German"; // the C runtime's name for it
#else
constexpr char kGermanLocale[] = "de_DE.UTF-8";
#endif

TEST(Budget, ParsesPlainDecimalsOnlyWhateverTheLocale)
{
    // Qt sets the C locale from the environment; a German one writes "0,5".
    const char* german = std::setlocale(LC_ALL, kGermanLocale);
    // A failed assertion leaves the test here, before the locale has changed, so skipping the
    // reset at the end does no harm.
    ASSERT_NE(german, nullptr) << "the German locale " << kGermanLocale << " is needed (scripts/test makes it)";
    const struct
    {
        const char* text;
        std::optional<double> megabytes;
    } cases[] = {
        {"32", 32},
        {"0.5", 0.5},
        {" 16 ", 16},
        {"\t64\t", 64},
        {"0", 0},
        {"-3", -3},
        {"1e3", 1000},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"32 MB", std::nullopt},
        {"32MB", std::nullopt},
        {"0,5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"1e999", std::nullopt},
        {"3 2", std::nullopt},
        {"1e308", 1e308}, // a number; its byte count is what passes the double range
        {"+32", 32},
        {" +0.5\t", 0.5},
        {"+1e3", 1000},
        {"+0", 0},
        {"+", std::nullopt},
        {"++32", std::nullopt},
        {"+-3", std::nullopt},
        {"-+3", std::nullopt},
        {"+ 32", std::nullopt},
        {"32+", std::nullopt},
        {"+0,5", std::nullopt},
        {"+inf", std::nullopt},
        {"+nan", std::nullopt},
        {"0x20", std::nullopt},
        {"+0x20", std::nullopt},
        {"0x1p5", std::nullopt},
    };
    for (const auto& c : cases) {
        // EXPECT lets the loop go on after a mismatch, so the locale reset below is still reached.
        EXPECT_EQ(ParseBudgetText(c.text), c.megabytes) << '"' << c.text << '"';
    }
    // The locale belongs to the whole process; left German, it would reach later tests in the same
    // run.
    std::setlocale(LC_ALL, "C");
}

TEST(Budget, GivesNoByteCountPastTheDoubleRange)
{
    constexpr double kLargest = std::numeric_limits<double>::max();
    const struct
    {
        std::optional<double> megabytes;
        // Compared exactly: 1048576 is 2^20, so scaling these values only shifts the exponent, as
        // 0.5 gives 524288.
        std::optional<double> bytes;
    } cases[] = {
        {32, 33554432},
        {0.5, 524288},
        {0, 0},
        {-1, -1048576},
        {std::nullopt, std::nullopt},
        {std::ldexp(1.0, 1000), std::ldexp(1.0, 1020)}, // finite, larger than any total of file sizes
        {kLargest / 1048576, kLargest},
        {std::ldexp(1.0, 1004), std::nullopt}, // 2^1024 bytes
        {1e303, std::nullopt},
        {1e308, std::nullopt},
        {-1e308, std::nullopt},
        {kLargest, std::nullopt},
    };
    for (const auto& c : cases) {
        // A missing value prints as -0, which tells it from the case of 0.
        EXPECT_EQ(BudgetBytes(c.megabytes), c.bytes) << c.megabytes.value_or(-0.0);
    }
}

} // namespace
} // namespace vantoli
