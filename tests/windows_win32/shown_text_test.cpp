// What the Win32 front end shows and reads back: the core's ANSI bytes widened for the controls, the
// user's texts narrowed without look-alike letters, and the drive box's captions.
#include "drive_box.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vantoli::win32
{
namespace
{

// The tests run in wine's code page 1252 (Western European).
TEST(ShownText, TheCodePagesLettersGoBothWaysAndOthersNeverBecomeLookAlikes)
{
    ASSERT_EQ(GetACP(), 1252U);
    const struct
    {
        const wchar_t* wide;
        std::string narrowed;
        std::optional<std::string> exactly;
    } cases[] = {
        {L"", "", ""},
        {L"C:\\Music\\caf\u00e9.mp3", "C:\\Music\\caf\xe9.mp3", "C:\\Music\\caf\xe9.mp3"},
        {L"\u20ac 5", "\x80 5", "\x80 5"}, // the euro sign, at 0x80 in 1252
        {L"\u65e5\u672c.mp3", "??.mp3", std::nullopt},
        {L"\u0141\u00f3d\u017a",
            "?\xf3"
            "d?",
            std::nullopt},
        // Fullwidth letters are not turned into the plain ones, which would name another file.
        {L"\uff46\uff55\uff4c\uff4c", "????", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.narrowed);
        EXPECT_EQ(Narrow(c.wide), c.narrowed);
        EXPECT_EQ(NarrowExactly(c.wide), c.exactly);
        if (c.exactly) {
            EXPECT_EQ(Widen(*c.exactly), c.wide);
        }
    }
}

TEST(ShownText, ADriveShowsItsLetterInLowerCaseAndItsLabelInBrackets)
{
    EXPECT_EQ(DriveCaption("C:\\", L"System"), L"c: [System]");
    EXPECT_EQ(DriveCaption("D:\\", L""), L"d:");
    EXPECT_EQ(DriveCaption("Z:\\", L"M\u00fcsik"), L"z: [M\u00fcsik]");
    EXPECT_EQ(DriveCaption("\\\\server\\share\\", L""), L"\\\\server\\share\\");
}

} // namespace
} // namespace vantoli::win32
