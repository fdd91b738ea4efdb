#include "companion/safe_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantoli::companion
{
namespace
{

TEST(SafeName, CopiesGetNumberedNamesThatFatAccepts)
{
    const std::string long246(246, 'n');
    const struct
    {
        const char* what;
        std::size_t number;
        int width;
        std::string original;
        std::string expected;
    } cases[] = {
        {"a plain name", 1, 3, "song.mp3", "001 - song.mp3"},
        {"a wider number", 42, 4, "song.mp3", "0042 - song.mp3"},
        {"a number wider than the width", 1000, 3, "song.mp3", "1000 - song.mp3"},
        {"FAT's forbidden characters", 7, 3, "a\\b:c*d?e\"f<g>h|i.mp3", "007 - a_b_c_d_e_f_g_h_i.mp3"},
        {"control characters", 1, 3, "tab\there\x7f.mp3", "001 - tab_here_.mp3"},
        {"trailing dots and blanks", 1, 3, "odd.mp3. . ", "001 - odd.mp3"},
        {"UTF-8 kept", 1, 3, "caf\xc3\xa9 \xe2\x99\xab.mp3", "001 - caf\xc3\xa9 \xe2\x99\xab.mp3"},
        {"a Latin-1 byte read as Latin-1", 1, 3, "caf\xe9.mp3", "001 - caf\xc3\xa9.mp3"},
        {"a C1 control byte", 1, 3,
            "a\x85"
            "b.mp3",
            "001 - a_b.mp3"},
        {"a broken UTF-8 sequence", 1, 3, "a\xe2\x99.mp3", "001 - a\xc3\xa2_.mp3"},
        {"too long: shortened before the extension", 1, 3, long246 + ".mp3", "001 - " + std::string(245, 'n') + ".mp3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyName(c.number, c.width, c.original, 255), c.expected) << c.what;
    }
}

TEST(SafeName, LengthCountsUtf16UnitsAndKeepsCharactersWhole)
{
    // U+1D11E (musical G clef) takes two UTF-16 units and four UTF-8 bytes.
    std::string clefs;
    for (int i = 0; i < 200; ++i) {
        clefs += "\xf0\x9d\x84\x9e";
    }
    // Bytes enough: the units alone limit.
    const std::string name = FatSafeName("", clefs + ".mp3", 1530);
    EXPECT_EQ(name, clefs.substr(0, std::size_t{4} * 125) + ".mp3"); // 125 clefs are 250 units, and ".mp3" 4 more
    EXPECT_EQ(FatSafeName("", std::string(300, 'x'), 1530), std::string(255, 'x'));
    EXPECT_EQ(FatSafeName("", std::string(254, 'x') + " y", 1530), std::string(254, 'x')); // cut, then trimmed
    EXPECT_EQ(FatSafeName("", "car:mix.m3u", 255), "car_mix.m3u");
}

TEST(SafeName, LengthKeepsToTheBytesTheTargetTakes)
{
    const auto repeat = [](const std::string& part, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i) {
            text += part;
        }
        return text;
    };
    const std::string e = "\xc3\xa9"; // two bytes, one unit
    const std::string clef = "\xf0\x9d\x84\x9e"; // four bytes, two units
    const struct
    {
        const char* what;
        std::string prefix;
        std::string name;
        std::size_t maxBytes;
        std::string expected;
    } cases[] = {
        {"a 254-byte name numbered", "001 - ", repeat(e, 125) + ".mp3", 255, "001 - " + repeat(e, 122) + ".mp3"},
        {"Latin-1 bytes that double as UTF-8", "001 - ", std::string(250, '\xe9') + ".mp3", 255,
            "001 - " + repeat(e, 122) + ".mp3"},
        {"four-byte characters cut whole", "", repeat(clef, 100) + ".mp3", 255, repeat(clef, 62) + ".mp3"},
        {"a three-byte character does not fit the last two bytes", "", repeat("\xe2\x99\xab", 100) + ".mp3", 255,
            repeat("\xe2\x99\xab", 83) + ".mp3"},
        {"exactly the limit", "", std::string(251, 'x') + ".mp3", 255, std::string(251, 'x') + ".mp3"},
        {"a smaller limit (eCryptfs takes 143)", "001 - ", std::string(200, 'x') + ".mp3", 143,
            "001 - " + std::string(133, 'x') + ".mp3"},
        {"the units limit before the bytes", "", std::string(300, 'x') + ".mp3", 1530, std::string(251, 'x') + ".mp3"},
        {"an extension too long to keep is cut like the rest", "", "a." + std::string(300, 'x'), 255,
            "a." + std::string(253, 'x')},
    };
    for (const auto& c : cases) {
        const std::string safe = FatSafeName(c.prefix, c.name, c.maxBytes);
        EXPECT_EQ(safe, c.expected) << c.what;
        EXPECT_LE(safe.size(), c.maxBytes) << c.what;
    }
}

// Windows opens a device for such a name, whatever the folder or file system; a stick read there
// must never hold one.
TEST(SafeName, NamesWindowsTakesForDevicesGetAnUnderscore)
{
    const struct
    {
        std::string name;
        std::string safe;
    } cases[] = {
        {"con", "con_"}, {"con.mp3", "con_.mp3"}, {"CON.MP3", "CON_.MP3"}, {"Nul.m3u", "Nul_.m3u"},
        {"aux.tar.gz", "aux_.tar.gz"}, {"prn", "prn_"}, {"com1.mp3", "com1_.mp3"}, {"COM9.flac", "COM9_.flac"},
        {"lpt1", "lpt1_"}, {"Lpt9.mp3", "Lpt9_.mp3"}, {"com0.mp3", "com0_.mp3"}, {"lpt0", "lpt0_"},
        {"com\xc2\xb9.mp3", "com\xc2\xb9_.mp3"}, // COM and a superscript one
        {"LPT\xc2\xb3", "LPT\xc2\xb3_"}, {"nul.", "nul_"}, // the trailing dot goes, as on every name
        {"con . .", "con_"}, {"con .mp3", "con_ .mp3"}, // blanks before the extension do not hide it
        {"aux  .mp3", "aux_  .mp3"}, {"prn..mp3", "prn_..mp3"},
        // Not devices.
        {"console.mp3", "console.mp3"}, {"com10.mp3", "com10.mp3"}, {"com.mp3", "com.mp3"}, {"lpt.mp3", "lpt.mp3"},
        {"conn.mp3", "conn.mp3"}, {"xcon.mp3", "xcon.mp3"}, {" con.mp3", " con.mp3"}, {"con-live.mp3", "con-live.mp3"},
        {".con", ".con"}, {"mp3.con", "mp3.con"},
        {"com\xc2\xb4.mp3", "com\xc2\xb4.mp3"}, // an acute accent, no superscript digit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FatSafeName("", c.name, 255), c.safe) << c.name;
        EXPECT_EQ(IsDeviceName(c.name), c.safe != c.name) << c.name;
    }
    // A copy's number before it keeps any name from being one.
    EXPECT_EQ(CopyName(7, 3, "con.mp3", 255), "007 - con.mp3");
}

TEST(SafeName, TheNumberOfACopysName)
{
    const struct
    {
        const char* name;
        std::optional<std::size_t> number;
    } cases[] = {
        {"001 - song.mp3", 1},
        {"0042 - song.mp3", 42},
        {"1000 - song.mp3", 1000},
        {"4294967295 - song.mp3", 4294967295U},
        {"4294967296 - song.mp3", std::nullopt}, // past 32 bits: no copy this program made
        {"001 -song.mp3", std::nullopt},
        {"001- song.mp3", std::nullopt},
        {"song 001 - x.mp3", std::nullopt},
        {" - song.mp3", std::nullopt},
        {"007", std::nullopt},
        {"car.m3u", std::nullopt},
        {".vantoli-lock", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyNumberOf(c.name), c.number) << c.name;
    }
}

TEST(SafeName, WidthsAndFolderEntries)
{
    EXPECT_EQ(CopyNumberWidth(0), 3);
    EXPECT_EQ(CopyNumberWidth(999), 3);
    EXPECT_EQ(CopyNumberWidth(1000), 4);
    EXPECT_EQ(CopyNumberWidth(123456), 6);
    // FAT: 1 + ceil(units / 13) entries; exFAT: 2 + ceil(units / 15); the larger counts.
    const struct
    {
        std::string name;
        std::size_t bytes;
    } entries[] = {
        {"a.mp3", 96}, // exFAT's 3 entries against FAT's 2
        {std::string(15, 'x'), 96}, {std::string(16, 'x'), 128}, {std::string(26, 'x'), 128},
        {std::string(27, 'x'), 128}, // both need 4
        {std::string(255, 'x'), 672}, // FAT's 20 long-name entries and its short one, against 19
        {"\xf0\x9d\x84\x9e" + std::string(13, 'x'), 96}, // a clef is two units: 15 in all
    };
    for (const auto& e : entries) {
        EXPECT_EQ(FolderEntryBytes(e.name), e.bytes) << e.name;
    }
}

} // namespace
} // namespace vantoli::companion
