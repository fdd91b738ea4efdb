/*
 * Pins down the bytes of a set file and what its reader makes of good and damaged ones. A set is
 * two sections, the searched entries and then the excluded ones, each a count line followed by
 * that many entry lines; the writer ends lines with CR LF. The tests go from exact output, through
 * odd and very long entries saved and loaded again, to text given straight to the reader and to
 * loads and saves that fail. Those that touch the disk each work in a TempTree of their own.
 */
#include "sets/set_file.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace vantoli
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

TEST(SetFile, WritesCountLinesAndEntriesExactly)
{
    struct Case
    {
        const char* what;
        StringList searchDirs;
        StringList excludeDirs;
        std::string bytes;
    };
    // The number has one blank on each side whatever its width, so twelve entries give " 12 " and
    // an empty exclude section gives " 0 ".
    std::string twelve = " 12 \r\n";
    for (int i = 0; i < 12; ++i) {
        twelve += "/x\r\n";
    }
    twelve += " 0 \r\n";
    // Entries are written as they are: the row with "/m" twice, an empty entry and one with blanks
    // counts 4, and its empty entry is a line with nothing before the CR LF.
    const Case cases[] = {
        {"the empty set", {}, {}, " 0 \r\n 0 \r\n"},
        {"two searched, one excluded", {"C:\\MP3", "D:\\Music"}, {"C:\\MP3\\Old"},
            " 2 \r\nC:\\MP3\r\nD:\\Music\r\n 1 \r\nC:\\MP3\\Old\r\n"},
        {"duplicates and blanks", {"/m", "/m", "", "  /a b  "}, {"/m"},
            " 4 \r\n/m\r\n/m\r\n\r\n  /a b  \r\n 1 \r\n/m\r\n"},
        {"a count of two digits", StringList(12, "/x"), {}, twelve},
    };
    for (const Case& c : cases) {
        // The text is compared first in memory and then as bytes on disk, so a line-end
        // translation made while writing shows up in the second check alone.
        EXPECT_EQ(SetFileText(c.searchDirs, c.excludeDirs), c.bytes) << c.what;
        TempTree tree;
        const std::string path = tree.path("set.vtl");
        ASSERT_TRUE(SaveSetFile(path, c.searchDirs, c.excludeDirs)) << c.what;
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
    }
    // Two sections of " 0 " and CR LF are 5 bytes each.
    EXPECT_EQ(SetFileText({}, {}).size(), 10U);
}

#ifdef _WIN32
constexpr char kAccented[] = "/music/caf\xc3\xa9"; // the core's texts are UTF-8 on Windows
#else
constexpr char kAccented[] = "/music/caf\xe9"; // bytes that are no UTF-8 stay as they are
#endif

TEST(SetFile, OddEntriesComeBackUnchangedInOrder)
{
    // A reader that trimmed blanks, split at commas, removed quotes, dropped empty entries or
    // merged repeats would change at least one of these.
    const StringList searchDirs
        = {"/music/a,b", "/music/\"quoted\"", "  /music/blanks  ", kAccented, "", "/music/a,b", "\t/tab"};
    const StringList excludeDirs = {kAccented, "/music/'single'", "/music/a,b"};
    TempTree tree;
    const std::string path = tree.path("odd set"); // any name, no extension added
    ASSERT_TRUE(SaveSetFile(path, searchDirs, excludeDirs));
    // The lists start out filled, so a load that appended instead of replacing would fail the
    // comparisons.
    StringList search = {"left over"};
    StringList exclude = {"left over"};
    EXPECT_EQ(LoadSetFile(path, search, exclude), SetLoad::Loaded);
    EXPECT_EQ(search, searchDirs);
    EXPECT_EQ(exclude, excludeDirs);
}

// Entries longer than the pieces a file is read in, and than what a line across pieces is gathered
// in, are measured and read again from their start: they load whole, with what comes after them.
TEST(SetFile, LongEntriesLoadWhole)
{
    // The short "/b" behind two long entries shows that reading goes on at the right place after
    // each of them.
    const StringList searchDirs
        = {"/a", "/" + std::string(100'000, 'x'), std::string(kAccented) + std::string(70'000, 'y'), "/b"};
    const StringList excludeDirs = {std::string(200'000, 'z') + kAccented, "", "/c"};
    TempTree tree;
    const std::string path = tree.path("long.vtl");
    ASSERT_TRUE(SaveSetFile(path, searchDirs, excludeDirs));
    StringList search;
    StringList exclude;
    EXPECT_EQ(LoadSetFile(path, search, exclude), SetLoad::Loaded);
    // Comparing inside EXPECT_TRUE keeps a failure from printing entries of up to 200,000
    // characters.
    EXPECT_TRUE(search == searchDirs);
    EXPECT_TRUE(exclude == excludeDirs);
    // Text in memory, whose long last line has no line end.
    StringList textSearch;
    StringList textExclude;
    EXPECT_EQ(ReadSetText(" 0 \r\n 1 \r\n" + std::string(100'000, 'x'), textSearch, textExclude), SetLoad::Loaded);
    EXPECT_TRUE(textSearch.empty());
    EXPECT_TRUE(textExclude == StringList{std::string(100'000, 'x')});
}

TEST(SetFile, ReaderKeepsWhatWasReadAndFailsOnDamage)
{
    // Lists are expected for failed rows too, because entries read before the damage are kept: a
    // count of 3 with two lines after it gives Failed with "/a" and "/b".
    struct Case
    {
        const char* what;
        // CR LF, a lone CR and a lone LF each end one line. In " 2 \n\r/b" the LF ends the count
        // line and the CR ends an empty first entry, so the two entries are "" and "/b".
        std::string text;
        SetLoad result;
        StringList searchDirs;
        StringList excludeDirs;
    };
    // A negative count acts as 0, so the line after "-4" is already the exclude count. A count too
    // big for any integer still counts as a number: entries are read until the text runs out, and
    // the load then fails. A count line that is no whole number fails at once and adds no entry to
    // its list.
    const Case cases[] = {
        {"the writer's own lines", " 1 \r\n/a\r\n 1 \r\n/b\r\n", SetLoad::Loaded, {"/a"}, {"/b"}},
        {"an empty file", "", SetLoad::Failed, {}, {}},
        {"a short file", " 3 \r\n/a\r\n/b\r\n", SetLoad::Failed, {"/a", "/b"}, {}},
        {"the exclude count missing", " 1 \r\n/a\r\n", SetLoad::Failed, {"/a"}, {}},
        {"the exclude entries short", " 0 \r\n 2 \r\n/x\r\n", SetLoad::Failed, {}, {"/x"}},
        {"count 0, then excludes", " 0 \r\n 2 \r\n/x\r\n/y\r\n", SetLoad::Loaded, {}, {"/x", "/y"}},
        {"text after the end", " 1 \r\n/a\r\n 0 \r\n 5 \r\n/ignored\r\n", SetLoad::Loaded, {"/a"}, {}},
        {"blanks around counts", "\t 1\t \r\n/a\r\n2\r\n/b\r\n/c\r\n", SetLoad::Loaded, {"/a"}, {"/b", "/c"}},
        {"a negative count", "-4\r\n 1 \r\n/b\r\n", SetLoad::Loaded, {}, {"/b"}},
        {"lone CR and lone LF", " 2 \r/a\n/b\r\n 1 \n/c", SetLoad::Loaded, {"/a", "/b"}, {"/c"}},
        {"LF CR is two line ends", " 2 \n\r/b\r\n 0 \r\n", SetLoad::Loaded, {"", "/b"}, {}},
        {"the last line without a line end", " 0 \r\n 1 \r\n/c", SetLoad::Loaded, {}, {"/c"}},
        {"empty lines are entries", " 2 \r\n\r\n\r\n 1 \r\n\r\n", SetLoad::Loaded, {"", ""}, {""}},
        {"a count that is not a number", " two \r\n/a\r\n", SetLoad::Failed, {}, {}},
        {"an empty count line", "\r\n/a\r\n", SetLoad::Failed, {}, {}},
        {"a blank count line", "   \r\n/a\r\n", SetLoad::Failed, {}, {}},
        {"text beside the number", " 1 x\r\n/a\r\n 0 \r\n", SetLoad::Failed, {}, {}},
        {"a fraction", " 1.5 \r\n/a\r\n 0 \r\n", SetLoad::Failed, {}, {}},
        {"a bad exclude count keeps the searched", " 1 \r\n/a\r\nx\r\n/b\r\n", SetLoad::Failed, {"/a"}, {}},
        {"a huge count followed by two lines", " 2000000000 \r\n/a\r\n/b\r\n", SetLoad::Failed, {"/a", "/b"}, {}},
        {"a count beyond any integer", " 99999999999999999999999999 \r\n/a\r\n", SetLoad::Failed, {"/a"}, {}},
        {"a sign alone", " - \r\n", SetLoad::Failed, {}, {}},
    };
    for (const Case& c : cases) {
        StringList search;
        StringList exclude;
        EXPECT_EQ(ReadSetText(c.text, search, exclude), c.result) << c.what;
        EXPECT_EQ(search, c.searchDirs) << c.what;
        EXPECT_EQ(exclude, c.excludeDirs) << c.what;
    }
}

TEST(SetFile, LoadReplacesTheListsOnlyFromAnOrdinaryFile)
{
    TempTree tree;
    const StringList searchBefore = {"/kept"};
    const StringList excludeBefore = {"/kept too"};
    StringList search = searchBefore;
    StringList exclude = excludeBefore;
    // A path with nothing there and a path to a folder are both Missing, and neither touches the
    // lists.
    EXPECT_EQ(LoadSetFile(tree.path("no such.vtl"), search, exclude), SetLoad::Missing);
    EXPECT_EQ(LoadSetFile(tree.dir("folder.vtl"), search, exclude), SetLoad::Missing);
    EXPECT_EQ(search, searchBefore);
    EXPECT_EQ(exclude, excludeBefore);

    // Once an ordinary file is read, the old entries are gone even if the load fails: one of the
    // three promised entries is there and stays.
    EXPECT_EQ(LoadSetFile(tree.write("short.vtl", " 3 \r\n/a\r\n"), search, exclude), SetLoad::Failed);
    EXPECT_EQ(search, StringList{"/a"});
    EXPECT_TRUE(exclude.empty());

    // The short file left the exclude list empty, so both are filled again; otherwise the next
    // checks could not tell clearing from leaving alone.
    search = searchBefore;
    exclude = excludeBefore;
    EXPECT_EQ(LoadSetFile(tree.write("empty.vtl", ""), search, exclude), SetLoad::Failed);
    EXPECT_TRUE(search.empty());
    EXPECT_TRUE(exclude.empty());

    // a later load of a good file works as usual
    EXPECT_EQ(LoadSetFile(tree.write("good.vtl", " 1 \r\n/a\r\n 0 \r\n"), search, exclude), SetLoad::Loaded);
    EXPECT_EQ(search, StringList{"/a"});
}

TEST(SetFile, SaveReplacesAnExistingFileAndRefusesEntriesWithLineEnds)
{
    TempTree tree;
    const std::string path = tree.write("set.vtl", "old content");
    ASSERT_TRUE(SaveSetFile(path, {"/a"}, {}));
    EXPECT_EQ(ReadBytes(path), " 1 \r\n/a\r\n 0 \r\n");
    // A line end inside an entry would shift all that follows: "/a\r\n 5 " under a count of 1
    // would leave " 5 " to be read as the exclude count. A lone CR or LF ends a line for the
    // reader as well, so both are refused too.
    EXPECT_FALSE(SaveSetFile(path, {"/a\r\n 5 "}, {}));
    EXPECT_FALSE(SaveSetFile(path, {}, {"/lone\rcr"}));
    EXPECT_FALSE(SaveSetFile(path, {}, {"/lone\nlf"}));
    // The refused saves left the earlier file as it was, byte for byte.
    EXPECT_EQ(ReadBytes(path), " 1 \r\n/a\r\n 0 \r\n");
    EXPECT_FALSE(SaveSetFile(tree.path("missing folder/set.vtl"), {}, {}));
}

} // namespace
} // namespace vantoli
