// The whole-file toolkit on every platform: reads that say why they failed, and the no-replace writer.
#include "platform/whole_file.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantoli::platform
{
namespace
{

using testing::NamesIn;
using testing::ReadBytes;
using testing::TempTree;

// The size limit is inclusive: the ten bytes of ten.mp3 are read under a limit of 10 and refused
// as TooLarge under 9. A missing file and a missing parent folder both give Missing, and a folder
// is told apart from either, whatever its name ends in.
TEST(WholeFile, AReadSaysWhyItFailed)
{
    TempTree tree;
    const std::string ten = tree.write("ten.mp3", "0123456789");
    const std::string folder = tree.dir("folder.mp3");
    const struct
    {
        std::string path;
        std::uint64_t maxBytes;
        std::optional<std::string> content;
        ReadError error;
    } cases[] = {
        {ten, 10, "0123456789", ReadError::Failed},
        {ten, 9, std::nullopt, ReadError::TooLarge},
        {tree.path("gone.mp3"), 100, std::nullopt, ReadError::Missing},
        {tree.path("no folder/gone.mp3"), 100, std::nullopt, ReadError::Missing},
        {folder, 100, std::nullopt, ReadError::NotOrdinaryFile},
    };
    for (const auto& c : cases) {
        // Set to Failed before each read, which is also what the successful row expects
        // afterwards: the error says something only when no content came back.
        ReadError error = ReadError::Failed;
        EXPECT_EQ(ReadFileWhole(c.path, c.maxBytes, &error), c.content) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }

    FileReader reader(folder);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.error(), ReadError::NotOrdinaryFile);
    // Ten bytes in pieces of four come as 4, 4 and 2. The end is an empty piece, not nullopt, and
    // error() still holds nothing there, so a caller can tell the end from a failed read.
    FileReader pieces(ten, 4);
    ASSERT_TRUE(pieces.isOpen());
    EXPECT_EQ(pieces.length(), 10U);
    EXPECT_EQ(pieces.next(), std::optional<std::string_view>("0123"));
    EXPECT_EQ(pieces.next(), std::optional<std::string_view>("4567"));
    EXPECT_EQ(pieces.next(), std::optional<std::string_view>("89"));
    EXPECT_EQ(pieces.next(), std::optional<std::string_view>(""));
    EXPECT_EQ(pieces.error(), std::nullopt);
}

// Any program's prefix: the platform knows none of its own.
constexpr std::string_view kTemporaryPrefix = ".maker-";

TEST(WholeFile, ANewFileTakesItsNameOnlyWholeAndNeverOverAnother)
{
    TempTree tree;
    const std::string folder = tree.dir("stick");
    const std::string target = tree.path("stick/001 - a.mp3");
    {
        // The inner scope matters: the checks after it run once the writer is destroyed. write()
        // and name() hand back a failure, so false means that the step went well.
        NewFile file(target, kTemporaryPrefix);
        ASSERT_FALSE(file.failure());
        EXPECT_FALSE(file.write("ID3"));
        EXPECT_FALSE(file.write(" and more"));
        // Until it is named it lies under a temporary name, and nothing has the target's.
        const std::vector<std::string> during = NamesIn(folder);
        ASSERT_EQ(during.size(), 1U);
        EXPECT_TRUE(IsNewFileTemporary(during[0], kTemporaryPrefix)) << during[0];
        EXPECT_EQ(during[0].substr(0, 7), ".maker-");
        EXPECT_FALSE(file.name());
    }
    EXPECT_EQ(ReadBytes(target), "ID3 and more");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"001 - a.mp3"});

    {
        // A taken name stops neither the creation nor the writes, as the bytes go to a temporary
        // file; only name() finds it out, and the target keeps its old content.
        NewFile again(target, kTemporaryPrefix);
        ASSERT_FALSE(again.failure());
        EXPECT_FALSE(again.write("other"));
        const std::optional<NewFile::Failure> refused = again.name();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->step, NewFile::Failure::Step::NameTaken);
        EXPECT_FALSE(refused->reason.empty());
    }
    EXPECT_EQ(ReadBytes(target), "ID3 and more");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"001 - a.mp3"}); // no temporary left behind

    {
        // Destroyed without a call of name(), the writer takes its half-written temporary file
        // with it.
        NewFile abandoned(tree.path("stick/002 - b.mp3"), kTemporaryPrefix);
        EXPECT_FALSE(abandoned.write("half"));
    }
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"001 - a.mp3"});

    // The missing folder is not made for the caller: the failure is there right after
    // construction, at the Create step.
    const NewFile nowhere(tree.path("missing/003 - c.mp3"), kTemporaryPrefix);
    ASSERT_TRUE(nowhere.failure());
    EXPECT_EQ(nowhere.failure()->step, NewFile::Failure::Step::Create);
}

// A temporary name is the prefix and exactly six more characters: five or seven are refused, and
// so is a dot as the sixth.
TEST(WholeFile, TheTemporaryNamesOfNewFiles)
{
    const struct
    {
        const char* name;
        bool temporary;
    } cases[] = {
        {".maker-a1B2c3", true},
        {".maker-a1B2c", false},
        {".maker-a1B2c3d", false},
        {".maker-a1B2c.", false},
        {"maker-a1B2c3", false},
        {".other-a1B2c3", false}, // another program's
        {".maker-", false},
        {".vantoli-lock", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNewFileTemporary(c.name, kTemporaryPrefix), c.temporary) << c.name;
    }
}

} // namespace
} // namespace vantoli::platform
