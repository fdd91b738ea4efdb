/*
 * Checks how names for copied files are made, by feeding fixed names to pure functions and
 * comparing exact results. The tests go from whole numbered names, through the length limit in
 * UTF-16 units, to the width of the number and the bytes a name takes in a folder.
 */
#include "pick/safe_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vantoli::pick
{
namespace
{

TEST(SafeName, CopiesGetNumberedNamesThatFatAccepts)
{
    const std::string long246(246, 'n');
    // Bytes that are not valid UTF-8 are read as Latin-1 one by one: in the broken sequence E2
    // becomes U+00E2, while 99 is a C1 control and turns into "_". In the long case 6 + 246 + 4 =
    // 256 units are one too many, so one n goes.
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
        EXPECT_EQ(CopyName(c.number, c.width, c.original), c.expected) << c.what;
    }
}

TEST(SafeName, LengthCountsUtf16UnitsAndKeepsCharactersWhole)
{
    // U+1D11E (musical G clef) takes two UTF-16 units and four UTF-8 bytes.
    std::string clefs;
    for (int i = 0; i < 200; ++i) {
        clefs += "\xf0\x9d\x84\x9e";
    }
    // A 126th clef would make 252 + 4 = 256 units, so the name ends at 254 and no surrogate pair
    // is split.
    const std::string name = FatSafeName("", clefs + ".mp3");
    EXPECT_EQ(name, clefs.substr(0, std::size_t{4} * 125) + ".mp3"); // 125 clefs are 250 units, and ".mp3" 4 more
    EXPECT_EQ(FatSafeName("", std::string(300, 'x')), std::string(255, 'x'));
    // The cut to 255 leaves the blank last, so trimming has to come after it.
    EXPECT_EQ(FatSafeName("", std::string(254, 'x') + " y"), std::string(254, 'x')); // cut, then trimmed
    EXPECT_EQ(FatSafeName("", "car:mix.m3u"), "car_mix.m3u");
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
        // An entry has 32 bytes. For 16 letters FAT needs 1 + 2 = 3 and exFAT 2 + 2 = 4, so 4 * 32
        // = 128.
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
} // namespace vantoli::pick
