// Set files that were damaged, truncated or never were set files, loaded from disk: the reader must
// neither crash nor hold more memory than a small multiple of the file, whatever a count line says.
#include "platform/whole_file.h"
#include "sets/set_file.h"
#include "support/allocation_meter.h"
#include "support/bytes_read.h"
#include "support/child_process.h"
#include "support/set_round_trip.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace vantoli
{
namespace
{

using testing::AllocationMeter;
using testing::ReadBytes;
using testing::TempTree;

constexpr std::size_t kMiB = 1024 * 1024;

std::string randomBytes(std::size_t size, std::uint64_t seed)
{
    std::mt19937_64 engine(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = engine();
        for (std::size_t k = 0; k < 8; ++k) {
            bytes[i + k] = static_cast<char>(word >> (8 * k));
        }
    }
    return bytes;
}

std::size_t lineEnds(const std::string& text)
{
    std::size_t count = 0;
    for (char c : text) {
        count += c == '\r' || c == '\n';
    }
    return count;
}

TEST(SetFileFaults, ForeignBytesLoadWithinASmallMultipleOfTheFileSize)
{
    const std::string noise = randomBytes(50 * kMiB, 7);
    const struct
    {
        const char* name;
        std::string content;
        double heldPerFileByte; // the text itself, and then the entries read from it
    } cases[] = {
        {"50 MB of random bytes", noise, 1.25},
        {"a count of one billion over 50 MB of random bytes", " 1000000000 \r\n" + noise, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const std::string path = tree.write("session.vtl", c.content);
        StringList search = {"/before"};
        StringList exclude;
        std::size_t peak = 0;
        SetLoad result = SetLoad::Missing;
        {
            AllocationMeter meter;
            result = LoadSetFile(path, search, exclude);
            peak = meter.peakBytes();
        }
        EXPECT_EQ(result, SetLoad::Failed);
        EXPECT_LE(search.size() + exclude.size(), lineEnds(c.content) + 1);
        EXPECT_LE(static_cast<double>(peak), c.heldPerFileByte * static_cast<double>(c.content.size()))
            << "peak heap " << peak << " bytes for a file of " << c.content.size();
    }
}

TEST(SetFileFaults, ACountOfOneBillionHoldsNoMoreThanTheLinesThatFollow)
{
    TempTree tree;
    const std::string path = tree.write("session.vtl", " 1000000000 \r\n/a\r\n/b\r\n");
    StringList search;
    StringList exclude;
    AllocationMeter meter;
    EXPECT_EQ(LoadSetFile(path, search, exclude), SetLoad::Failed);
    EXPECT_LE(meter.peakBytes(), 64 * 1024U);
    EXPECT_EQ(search, (StringList{"/a", "/b"}));
    EXPECT_TRUE(exclude.empty());
}

// Any file can be chosen in Load Set: one larger than the memory the program may take is never held.
// Its first line passes the largest set a file may hold, so the load fails there, with the lists
// cleared as every load that opened its file clears them.
TEST(SetFileFaults, AFileTooLargeForMemoryFailsWithoutBeingHeld)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the program on a failed allocation instead of throwing; the plain "
                    "build runs this test";
#endif
    TempTree tree;
    const std::string path = tree.file("movie.vtl", std::uint64_t{8} << 30); // sparse
    const std::string report = testing::RunInChild([&path] {
        const rlimit addressSpace{std::uint64_t{2} << 30, std::uint64_t{2} << 30};
        if (::setrlimit(RLIMIT_AS, &addressSpace) != 0) {
            return std::string("the address space could not be limited");
        }
        std::string failures;
        StringList search = {"/kept"};
        StringList exclude = {"/kept too"};
        testing::Check(failures, LoadSetFile(path, search, exclude) == SetLoad::Failed, "the load did not fail");
        testing::Check(failures, search.empty() && exclude.empty(), "the lists hold what was never a whole line");
        return failures;
    });
    EXPECT_EQ(report, "");
}

// A file of `size` bytes, sparse, holding `head` at its start and `tail` at its end.
std::string sparseFile(const TempTree& tree, const std::string& name, std::uint64_t size, const std::string& head,
    const std::string& tail = "")
{
    std::string path = tree.file(name, size);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
    file.seekp(static_cast<std::streamoff>(size - tail.size()));
    file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    EXPECT_TRUE(file.flush()) << "the sparse file " << path << " could not be written";
    return path;
}

// The entries read against those expected, where "long" stands for `longBytes` NUL bytes.
void expectEntries(const StringList& read, const StringList& expected, std::uint64_t longBytes)
{
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (expected[i] == "long") {
            EXPECT_TRUE(read[i].size() == longBytes && read[i].find_first_not_of('\0') == std::string::npos)
                << "entry " << i << " of " << read[i].size() << " bytes";
        } else {
            EXPECT_EQ(read[i], expected[i]) << "entry " << i;
        }
    }
}

// Lines after the last exclude entry are not read: a set at the start of 3 GiB loads at once, and
// neither the rest of the file nor its size is ever held.
TEST(SetFileFaults, ASetAtTheStartOfAHugeFileLoadsWithoutReadingTheRest)
{
    TempTree tree;
    const std::string path
        = sparseFile(tree, "set.vtl", std::uint64_t{3} << 30, " 2 \r\n/music\r\n/more\r\n 1 \r\n/music/old\r\n");
    StringList search;
    StringList exclude;
    const std::uint64_t readBefore = testing::BytesReadSoFar();
    std::size_t peak = 0;
    {
        AllocationMeter meter;
        ASSERT_EQ(LoadSetFile(path, search, exclude), SetLoad::Loaded);
        peak = meter.peakBytes();
    }
    EXPECT_LE(testing::BytesReadSoFar() - readBefore, 1 * kMiB);
    EXPECT_LE(peak, 1 * kMiB);
    EXPECT_EQ(search, (StringList{"/music", "/more"}));
    EXPECT_EQ(exclude, StringList{"/music/old"});
}

// A set file whose long line is NUL bytes of a sparse file between `head` and `tail`, so that the
// test takes no disk, and what loading it must give.
struct LongLineCase
{
    const char* name;
    std::string head;
    std::uint64_t longBytes;
    std::string tail;
    SetLoad result;
    StringList searchDirs; // "long" stands for the long line
    StringList excludeDirs;
    std::uint64_t heldBytes = std::numeric_limits<std::uint64_t>::max(); // the peak heap, at most
};

// Loads the case's file over lists that held entries before, checks what it gives, and returns the
// peak heap the load took.
std::size_t expectLoad(const LongLineCase& c)
{
    TempTree tree;
    const std::string path = sparseFile(tree, "set.vtl", c.head.size() + c.longBytes + c.tail.size(), c.head, c.tail);
    StringList search = {"/before"};
    StringList exclude = {"/before"};
    std::size_t peak = 0;
    {
        AllocationMeter meter;
        EXPECT_EQ(LoadSetFile(path, search, exclude), c.result);
        peak = meter.peakBytes();
    }
    expectEntries(search, c.searchDirs, c.longBytes);
    expectEntries(exclude, c.excludeDirs, c.longBytes);
    return peak;
}

// A set whose entries pass 256 MiB, each counted with the CR LF a set file gives it, is refused; the
// lists keep the entries read before.
TEST(SetFileFaults, ASetOfMoreThan256MiBIsRefused)
{
    constexpr std::uint64_t kLimit = 256 * kMiB;
    const LongLineCase cases[] = {
        {"one entry of 256 MiB with its CR LF", " 1 \r\n", kLimit - 2, "\r\n 0 \r\n", SetLoad::Loaded, {"long"}, {}},
        {"one byte more", " 1 \r\n", kLimit - 1, "\r\n 0 \r\n", SetLoad::Failed, {}, {}},
        {"an entry before it", " 2 \r\n/a\r\n", kLimit - 5, "\r\n 0 \r\n", SetLoad::Failed, {"/a"}, {}},
        {"an entry before it, just fitting", " 2 \r\n/a\r\n", kLimit - 6, "\r\n 0 \r\n", SetLoad::Loaded,
            {"/a", "long"}, {}},
        {"in the exclude list, lone LF line ends", "1\n/a\n1\n", kLimit - 5, "", SetLoad::Failed, {"/a"}, {}},
        {"text after the set", " 0 \r\n 1 \r\n", kLimit - 2, "\r\nnot read\r\n", SetLoad::Loaded, {}, {"long"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectLoad(c);
    }
}

// Reading holds little more than the longest line: a line longer than a piece is measured on the
// file before it is read, then read once into the entry the list keeps, and one that passes the
// largest set is refused without being held.
TEST(SetFileFaults, ReadingHoldsLittleMoreThanTheLongestLine)
{
    constexpr std::uint64_t kLong = 64 * kMiB;
    constexpr std::uint64_t kLimit = 256 * kMiB;
    constexpr std::uint64_t kPiece = platform::FileReader::kPieceBytes;
    const LongLineCase cases[] = {
        {"a long entry", " 1 \r\n/a\r\n 1 \r\n", kLong, "\r\n", SetLoad::Loaded, {"/a"}, {"long"}, kLong + kMiB},
        {"a long last line without a line end", " 0 \r\n 1 \r\n", kLong, "", SetLoad::Loaded, {}, {"long"},
            kLong + kMiB},
        {"a long entry with CR-only line ends, then more", " 2 \r", kLong, "\r/b\r 0 \r", SetLoad::Loaded,
            {"long", "/b"}, {}, kLong + kMiB},
        {"a long entry whose CR ends a piece", " 1 \r\n", 4 * kPiece - 6, "\r\n 1 \r\n/c\r\n", SetLoad::Loaded,
            {"long"}, {"/c"}, kMiB},
        {"a long entry of whole pieces", " 1 \r\n", 4 * kPiece, "\r\n 0 \r\n", SetLoad::Loaded, {"long"}, {}, kMiB},
        {"an entry that passes the largest set", " 1 \r\n", kLimit - 1, "\r\n 0 \r\n", SetLoad::Failed, {}, {}, kMiB},
        {"a count line longer than the largest set", "", kLimit + 1, "\r\n 0 \r\n", SetLoad::Failed, {}, {}, kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t peak = expectLoad(c);
        EXPECT_LE(peak, c.heldBytes) << "peak heap " << peak << " bytes";
    }
}

// An entry the set may hold but memory cannot fails the load as damage does, keeping what was read:
// the program goes on.
TEST(SetFileFaults, AnEntryLargerThanMemoryHoldsFailsTheLoad)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the program on a failed allocation instead of throwing; the plain "
                    "build runs this test";
#endif
    TempTree tree;
    const std::string head = " 2 \r\n/a\r\n";
    const std::uint64_t entryBytes = 250 * kMiB;
    const std::string path = sparseFile(tree, "set.vtl", head.size() + entryBytes + 8, head, "\r\n 0 \r\n");
    const std::string report = testing::RunInChild([&path] {
        const rlimit addressSpace{std::uint64_t{200} << 20, std::uint64_t{200} << 20};
        if (::setrlimit(RLIMIT_AS, &addressSpace) != 0) {
            return std::string("the address space could not be limited");
        }
        std::string failures;
        StringList search;
        StringList exclude;
        testing::Check(failures, LoadSetFile(path, search, exclude) == SetLoad::Failed, "the load did not fail");
        testing::Check(failures, search == StringList{"/a"} && exclude.empty(), "the lists lost what was read");
        return failures;
    });
    EXPECT_EQ(report, "");
}

// Sets written with every kind of line end and entries of lengths on both sides of a read's piece
// and of what a line across pieces is gathered in load as they were made, whatever the seed.
TEST(SetFileFaults, SetsWithLinesAroundThePieceSizesLoadAsMade)
{
    constexpr std::size_t kPiece = platform::FileReader::kPieceBytes;
    const std::size_t lengths[] = {0, 1, 7, kPiece - 3, kPiece, kPiece + 1, 2 * kPiece - 1, 2 * kPiece + 2, 5 * kPiece};
    const std::string lineEnds[] = {"\r\n", "\r", "\n"};
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 engine(seed);
        const auto pick = [&engine](std::size_t count) { return static_cast<std::size_t>(engine() % count); };
        std::string text;
        // A lone CR, then an empty line ended by LF, would read as one CR LF: no writer makes that.
        const auto endLine = [&](bool empty) { text += lineEnds[empty && text.ends_with('\r') ? pick(2) : pick(3)]; };
        StringList lists[2];
        for (StringList& list : lists) {
            const std::size_t entries = pick(5);
            text += std::string(pick(3), ' ') + std::to_string(entries) + std::string(pick(3), ' ');
            endLine(false);
            for (std::size_t i = 0; i < entries; ++i) {
                std::string entry(lengths[pick(std::size(lengths))], 'e');
                for (char& c : entry) {
                    c = static_cast<char>('!' + pick(90)); // printable, never CR or LF
                }
                text += entry;
                // The last line needs no line end, unless it is empty.
                if (&list != &lists[1] || i + 1 < entries || entry.empty() || pick(2) == 0) {
                    endLine(entry.empty());
                }
                list.push_back(std::move(entry));
            }
        }
        TempTree tree;
        StringList search;
        StringList exclude;
        ASSERT_EQ(LoadSetFile(tree.write("set.vtl", text), search, exclude), SetLoad::Loaded);
        EXPECT_TRUE(search == lists[0]) << search.size() << " entries read, " << lists[0].size() << " made";
        EXPECT_TRUE(exclude == lists[1]) << exclude.size() << " entries read, " << lists[1].size() << " made";
    }
}

TEST(SetFileFaults, OddLineEndsAndBytesLoadFromDiskAsTheyStand)
{
    const std::string longEntry = "/" + std::string(99'999, 'x');
    const struct
    {
        const char* name;
        std::string content;
        StringList searchDirs;
        StringList excludeDirs;
    } cases[] = {
        {"NUL bytes", std::string(" 2 \r\n/mu\0sic\r\n\0\r\n 1 \r\n\0/x\r\n", 26),
            {std::string("/mu\0sic", 7), std::string(1, '\0')}, {std::string("\0/x", 3)}},
        {"CR-only line ends", " 2 \r/a\r/b c\r 1 \r/d\r", {"/a", "/b c"}, {"/d"}},
        {"LF-only line ends", "2\n/a\n/b c\n1\n/d\n", {"/a", "/b c"}, {"/d"}},
        {"an entry of 100,000 characters", " 1 \r\n" + longEntry + "\r\n 1 \r\n" + longEntry + "\r\n", {longEntry},
            {longEntry}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        StringList search;
        StringList exclude;
        ASSERT_EQ(LoadSetFile(tree.write("set.vtl", c.content), search, exclude), SetLoad::Loaded);
        EXPECT_EQ(search, c.searchDirs);
        EXPECT_EQ(exclude, c.excludeDirs);
        // Written back, the set reads the same again.
        testing::ExpectSetRoundTrip(tree.path("saved.vtl"), search, exclude);
    }
}

TEST(SetFileFaults, ASessionFileThatIsALinkStaysALinkAndItsTargetGetsTheSet)
{
    const StringList searchDirs = {"/music"};
    const std::string newSet = " 1 \r\n/music\r\n 0 \r\n";
    const struct
    {
        const char* name;
        const char* target; // relative to the link's folder
        bool targetExists;
    } cases[] = {
        {"a link to a file beside it", "real.vtl", true},
        {"a link into another folder", "../elsewhere/real.vtl", true},
        {"a link whose target is not there yet", "../elsewhere/new.vtl", false},
        {"a link to a link", "second-link.vtl", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.dir("cwd");
        tree.write("cwd/real.vtl", " 0 \r\n 0 \r\n");
        tree.write("elsewhere/real.vtl", " 0 \r\n 0 \r\n");
        ASSERT_EQ(::symlink("real.vtl", tree.path("cwd/second-link.vtl").c_str()), 0);
        const std::string link = tree.path("cwd/session.vtl");
        ASSERT_EQ(::symlink(c.target, link.c_str()), 0);
        ASSERT_TRUE(SaveSetFile(link, searchDirs, {}));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadBytes(fs::canonical(link).string()), newSet);
        StringList search;
        StringList exclude;
        EXPECT_EQ(LoadSetFile(link, search, exclude), SetLoad::Loaded);
        EXPECT_EQ(search, searchDirs);
        // Nothing but the target changed: no temporary file is left in either folder.
        std::size_t entries = 0;
        for (const char* dir : {"cwd", "elsewhere"}) {
            entries += testing::NamesIn(tree.path(dir)).size();
        }
        EXPECT_EQ(entries, c.targetExists ? 4U : 5U);
    }
}

TEST(SetFileFaults, ASessionFileThatIsAFifoIsNeverOpened)
{
    TempTree tree;
    const std::string fifo = tree.path("session.vtl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Opening a FIFO that no one writes to blocks: the child's time limit makes that a failure.
    const std::string report = testing::RunInChild(
        [&fifo] {
            std::string failures;
            StringList search = {"/kept"};
            StringList exclude = {"/kept too"};
            testing::Check(failures, LoadSetFile(fifo, search, exclude) == SetLoad::Missing, "the FIFO was loaded");
            testing::Check(
                failures, search == StringList{"/kept"} && exclude == StringList{"/kept too"}, "the lists changed");
            testing::Check(failures, !SaveSetFile(fifo, search, exclude), "the FIFO was written to");
            return failures;
        },
        std::chrono::seconds(20));
    EXPECT_EQ(report, "");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

} // namespace
} // namespace vantoli
