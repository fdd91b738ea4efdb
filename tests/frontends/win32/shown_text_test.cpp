// What the Win32 front end shows and reads back: the core's UTF-8 widened for the controls, the
// user's texts narrowed without look-alike letters, and the drive box's captions.
#include "drive_box.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vantoli::win32
{
namespace
{

// The core keeps texts in UTF-8: every character goes both ways, whatever the ANSI code page holds,
// so no name turns into a look-alike one. Only UTF-16 that is no text (a lone surrogate) has no path.
TEST(ShownText, EveryCharacterGoesBothWaysAndNoneBecomesALookAlike)
{
    const struct
    {
        const wchar_t* wide;
        std::string narrowed;
        std::optional<std::string> exactly;
    } cases[] = {
        {L"", "", ""},
        {L"C:\\Music\\caf\u00e9.mp3", "C:\\Music\\caf\xc3\xa9.mp3", "C:\\Music\\caf\xc3\xa9.mp3"},
        {L"\u20ac 5", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
        {L"\u65e5\u672c.mp3", "\xe6\x97\xa5\xe6\x9c\xac.mp3", "\xe6\x97\xa5\xe6\x9c\xac.mp3"},
        {L"\u0141\u00f3d\u017a",
            "\xc5\x81\xc3\xb3"
            "d\xc5\xba",
            "\xc5\x81\xc3\xb3"
            "d\xc5\xba"},
        // Fullwidth letters stay fullwidth: the plain ones would name another file.
        {L"\uff46ull", "\xef\xbd\x86ull", "\xef\xbd\x86ull"},
        {L"a\xd800"
         L"b",
            "a\xef\xbf\xbd"
            "b",
            std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.narrowed);
        EXPECT_EQ(Narrow(c.wide), c.narrowed);
        EXPECT_EQ(NarrowExactly(c.wide), c.exactly);
        if (c.exactly) {
            EXPECT_EQ(Widen(*c.exactly), c.wide);
        }
    }
    EXPECT_EQ(Widen("caf\xe9"), L"caf\ufffd"); // bytes that are no UTF-8 still show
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
