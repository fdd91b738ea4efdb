/*
 * Checks the rules that split, compare and join paths as plain text, so the paths in the tables
 * need not exist. Most calls pass a PathStyle, which lets the POSIX and the Windows rules both be
 * tested on either platform. Only the last test depends on the platform it is built for: it ties
 * the native style, used when a call names none, to the platform's separator.
 */
#include "platform/path_rules.h"

#include <gtest/gtest.h>

namespace vantoli::platform
{
namespace
{

constexpr PathStyle kPosix = PathStyle::Posix;
constexpr PathStyle kWindows = PathStyle::Windows;

TEST(PathRules, SplitsAtTheLastSeparatorOrADrivesColon)
{
    const struct
    {
        PathStyle style;
        const char* path;
        // Keeps its trailing separators, so that folder followed by name gives back the path
        // exactly.
        const char* folder;
        const char* name;
        // The folder less one trailing separator: "/music//a.mp3" has the folder "/music//" and
        // the parent "/music/". A root such as "/" or "C:\" keeps its separator, since "C:" alone
        // would mean the drive's current folder.
        const char* parent;
    } cases[] = {
        {kPosix, "/music/rock/a.mp3", "/music/rock/", "a.mp3", "/music/rock"},
        {kPosix, "music/a.mp3", "music/", "a.mp3", "music"},
        {kPosix, "a.mp3", "", "a.mp3", ""},
        {kPosix, "", "", "", ""},
        {kPosix, "/a.mp3", "/", "a.mp3", "/"},
        {kPosix, "/", "/", "", "/"},
        {kPosix, "//x", "//", "x", "/"},
        {kPosix, "/music//a.mp3", "/music//", "a.mp3", "/music/"},
        {kPosix, "/music/", "/music/", "", "/music"},
        {kPosix, "/music//", "/music//", "", "/music/"},
        {kPosix, "/mu\\sic/a\\b.mp3", "/mu\\sic/", "a\\b.mp3", "/mu\\sic"}, // a backslash is a letter
        {kPosix, "C:x", "", "C:x", ""},
        {kPosix, "/caf\xe9/\xff.mp3", "/caf\xe9/", "\xff.mp3", "/caf\xe9"},
        {kWindows, "C:\\Music\\Rock\\a.mp3", "C:\\Music\\Rock\\", "a.mp3", "C:\\Music\\Rock"},
        {kWindows, "C:\\Music", "C:\\", "Music", "C:\\"},
        {kWindows, "C:\\", "C:\\", "", "C:\\"},
        {kWindows, "C:", "C:", "", "C:"},
        {kWindows, "C:a.mp3", "C:", "a.mp3", "C:"}, // in the drive's current folder
        {kWindows, "C:/Music/a.mp3", "C:/Music/", "a.mp3", "C:/Music"},
        {kWindows, "C:/Music", "C:/", "Music", "C:/"},
        {kWindows, "C:\\Music/Rock\\a.mp3", "C:\\Music/Rock\\", "a.mp3", "C:\\Music/Rock"},
        {kWindows, "C:\\Music\\\\a.mp3", "C:\\Music\\\\", "a.mp3", "C:\\Music\\"},
        {kWindows, "C:\\Music\\", "C:\\Music\\", "", "C:\\Music"},
        {kWindows, "\\Music\\a.mp3", "\\Music\\", "a.mp3", "\\Music"},
        {kWindows, "\\a.mp3", "\\", "a.mp3", ""}, // the current drive's root
        {kWindows, "a.mp3", "", "a.mp3", ""},
        {kWindows, "", "", "", ""},
        {kWindows, "\\\\server\\share\\a.mp3", "\\\\server\\share\\", "a.mp3", "\\\\server\\share"},
        {kWindows, "\\\\server\\share", "\\\\server\\", "share", "\\\\server"},
        {kWindows, "ab\\c", "ab\\", "c", "ab"},
    };
    for (const auto& c : cases) {
        const PathParts parts = SplitAtName(c.path, c.style);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        // The two shortcuts must agree with the full split, so one table serves all three
        // functions.
        EXPECT_EQ(BaseName(c.path, c.style), c.name) << c.path;
        EXPECT_EQ(ParentOf(c.path, c.style), c.parent) << c.path;
    }
}

TEST(PathRules, LiesBelowADirectoryByTextWithASeparatorBetween)
{
    const struct
    {
        PathStyle style;
        const char* path;
        const char* dir;
        // True when the path begins with the directory's text and a separator stands at the
        // boundary. "/homework" begins with "/home", but a "w" follows, so it is not below. A
        // directory that ends in a separator brings the boundary along, as "/" does for "/etc".
        // Since only text counts, "/home/" lies below "/home".
        bool below;
        // Differs from the column before only where both texts are equal.
        bool isOrBelow;
    } cases[] = {
        {kPosix, "/home/anna", "/home", true, true},
        {kPosix, "/home/anna/music", "/home", true, true},
        {kPosix, "/home", "/home", false, true},
        {kPosix, "/homework", "/home", false, false},
        {kPosix, "/hom", "/home", false, false},
        {kPosix, "/home", "/home/anna", false, false},
        {kPosix, "/Home/anna", "/home", false, false}, // letter case counts
        {kPosix, "/home//anna", "/home", true, true},
        {kPosix, "/home/", "/home", true, true},
        {kPosix, "/etc", "/", true, true},
        {kPosix, "/", "/", false, true},
        {kPosix, "/etc", "", true, true}, // the prefix of the root's entries
        {kPosix, "etc", "", false, false},
        {kPosix, "", "", false, true},
        {kPosix, "/music/a", "/music/", true, true},
        {kPosix, "/music\\a", "/music", false, false},
        {kWindows, "C:\\Music\\Rock", "C:\\Music", true, true},
        {kWindows, "C:\\Music/Rock", "C:\\Music", true, true},
        {kWindows, "C:\\Musical", "C:\\Music", false, false},
        {kWindows, "C:\\Music", "C:\\Music", false, true},
        {kWindows, "C:\\Music", "C:\\", true, true},
        {kWindows, "C:\\", "C:\\", false, true},
        {kWindows, "C:\\Music", "C:", true, true}, // by text: "C:" and a separator begin it
        {kWindows, "c:\\Music", "C:\\", false, false},
        {kWindows, "D:\\Music", "C:\\", false, false},
        {kWindows, "\\\\server\\share\\a", "\\\\server\\share", true, true},
        {kWindows, "\\\\server\\shared", "\\\\server\\share", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LiesBelow(c.path, c.dir, c.style), c.below) << c.path << " below " << c.dir;
        EXPECT_EQ(IsOrLiesBelow(c.path, c.dir, c.style), c.isOrBelow) << c.path << " in " << c.dir;
    }
}

TEST(PathRules, TrailingSeparatorsAreTheStylesOwn)
{
    const struct
    {
        PathStyle style;
        const char* dir;
        // The directory without its trailing separators, so that a separator and a name can follow
        // in every case. The root becomes empty, which gives "/x" and not "//x". Separators inside
        // the path stay doubled.
        const char* prefix;
        // A separator is added only where the directory does not end in the style's own. Nothing
        // is trimmed first: "/music///" joins to "/music///x", although its prefix is "/music".
        const char* joined; // with "x"
    } cases[] = {
        {kPosix, "/music", "/music", "/music/x"},
        {kPosix, "/music/", "/music", "/music/x"},
        {kPosix, "/music///", "/music", "/music///x"},
        {kPosix, "/music//rock", "/music//rock", "/music//rock/x"},
        {kPosix, "/", "", "/x"},
        {kPosix, "//", "", "//x"},
        {kPosix, "", "", "/x"},
        {kPosix, "music", "music", "music/x"},
        {kPosix, "/music\\", "/music\\", "/music\\/x"},
        {kWindows, "C:\\Music", "C:\\Music", "C:\\Music\\x"},
        {kWindows, "C:\\Music\\", "C:\\Music", "C:\\Music\\x"},
        {kWindows, "C:\\Music\\\\", "C:\\Music", "C:\\Music\\\\x"},
        {kWindows, "C:\\", "C:", "C:\\x"},
        {kWindows, "C:", "C:", "C:\\x"},
        {kWindows, "C:\\Music/", "C:\\Music/", "C:\\Music/\\x"}, // only "\" is trimmed or reused
        {kWindows, "\\\\server\\share\\", "\\\\server\\share", "\\\\server\\share\\x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListingPrefix(c.dir, c.style), c.prefix) << c.dir;
        EXPECT_EQ(JoinPath(c.dir, "x", c.style), c.joined) << c.dir;
    }
}

TEST(PathRules, TheNativeStyleIsThePlatforms)
{
    EXPECT_EQ(OwnSeparator(kNativePathStyle), kPathSeparator);
    // The forward slash separates on both platforms; the backslash does so only on Windows.
    EXPECT_TRUE(IsPathSeparator('/'));
#ifdef _WIN32
    EXPECT_TRUE(IsPathSeparator('\\'));
    EXPECT_EQ(ParentOf("C:\\a"), "C:\\");
#else
    EXPECT_FALSE(IsPathSeparator('\\'));
    // Without a style the native one applies. Here the backslash and the colon are ordinary
    // characters, so the whole text is a name and has no parent.
    EXPECT_EQ(ParentOf("C:\\a"), "");
#endif
}

} // namespace
} // namespace vantoli::platform
