// vantoli-pick.exe under wine: drive letters and backslashes, standard output byte for byte, the
// window's set files, the copy onto a second drive (S:, which ctest maps to a folder of its own and
// names in VANTOLI_DRIVE_S), the folder lock, and the options that need the Linux media libraries.
#include "companion/options.h"
#include "platform/wide_text.h"
#include "run_pick.h"
#include "sets/set_file.h"
#include "support/string_lists.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::NamesIn;
using testing::ReadBytes;
using testing::TempTree;

std::wstring wide(const std::string& utf8)
{
    return platform::Widen(utf8).value_or(std::wstring());
}

// The folder S: shows, emptied for each test.
class DriveS : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* folder = std::getenv("VANTOLI_DRIVE_S");
        ASSERT_NE(folder, nullptr) << "VANTOLI_DRIVE_S must name the folder that S: is mapped to (ctest does this)";
        ASSERT_NE(GetFileAttributesW(L"S:\\"), INVALID_FILE_ATTRIBUTES) << "S: is not mapped";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("S:\\", error)) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }

    void TearDown() override { SetUp(); }

    TempTree m_tree;
};

TEST(PickWin, WritesThePlaylistToStandardOutputByteForByte)
{
    TempTree tree;
    const std::string a = tree.write("lib/a.mp3", std::string(1000, 'a'));
    tree.write("lib/notes.txt", "x");
    const Outcome one = pick(tree, {"--search", tree.path("lib"), "--output", "-", "--quiet"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, a + "\r\n"); // not the C runtime's CR CR LF
    EXPECT_EQ(one.err, "");

    // A letter of the ANSI code page outside ASCII is the byte the code page has for it (E9 for é).
    tree.write("lib/Pop/caf\xc3\xa9.mp3", std::string(2000, 'c'));
    const Outcome two = pick(tree, {"--search", tree.path("lib"), "--output", "-", "--quiet", "--seed", "7"});
    ASSERT_EQ(two.status, 0) << two.err;
    const std::string cafe = tree.path("lib") + "\\Pop\\caf\xe9.mp3";
    EXPECT_TRUE(two.out == a + "\r\n" + cafe + "\r\n" || two.out == cafe + "\r\n" + a + "\r\n") << two.out;
}

TEST(PickWin, TakesDriveLettersBackslashesAndSlashesAndReadsTheWindowsSetFiles)
{
    TempTree tree;
    const std::string keep = tree.write("lib/keep/k.mp3", "k");
    tree.write("lib/skip/s.mp3", "s");
    const std::string lib = tree.path("lib");
    std::string slashed = lib + "\\";
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    for (const std::string& search : {lib, lib + "\\", slashed}) {
        const Outcome outcome
            = pick(tree, {"--search", search, "--exclude", lib + "\\skip", "--output", "-", "--quiet"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, keep + "\r\n") << search;
    }

    // As Save Set writes it: the entries in the ANSI code page, each line ended by CR LF.
    const std::string set = tree.path("music.vtl");
    ASSERT_TRUE(SaveSetFile(set, {lib}, {lib + "\\skip"}));
    EXPECT_EQ(ReadBytes(set), " 1 \r\n" + lib + "\r\n 1 \r\n" + lib + "\\skip\r\n");
    const Outcome fromSet = pick(tree, {"--set", set, "--output", "-", "--quiet"});
    EXPECT_EQ(fromSet.status, 0) << fromSet.err;
    EXPECT_EQ(fromSet.out, keep + "\r\n");
}

TEST(PickWin, ShowsNoStatusLineThroughAPipe)
{
    TempTree tree;
    tree.write("lib/a.mp3", "a");
    const Outcome outcome = pick(tree, {"--search", tree.path("lib"), "--output", tree.path("out.m3u"), "--seed", "1"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Only the summary, its line ended as standard error ends lines on Windows.
    EXPECT_EQ(outcome.err,
        "vantoli-pick: 1 file, 1 bytes of a budget of 33554432, fill first-misfit, seed 1, playlist "
            + tree.path("out.m3u") + "\r\n");
}

TEST(PickWin, OptionsThatNeedTheMediaLibrariesAreRefusedByABuildWithoutThem)
{
    if (VANTOLI_TEST_MEDIA) {
        GTEST_SKIP() << "this build has the media libraries";
    }
    TempTree tree;
    const std::string lib = tree.dir("lib");
    std::size_t refused = 0;
    for (const companion::OptionDeclaration& declared : companion::OptionTable()) {
        if (!declared.needsMedia) {
            continue;
        }
        std::vector<std::string> args = {"--search", lib, std::string(declared.name)};
        if (!declared.argument.empty()) {
            args.push_back(declared.name == "--spread" ? "artist" : "2");
        }
        const Outcome outcome = pick(tree, args);
        EXPECT_EQ(outcome.status, 2) << declared.name;
        EXPECT_EQ(outcome.err,
            "vantoli-pick: " + std::string(declared.name)
                + " is Linux-only: this build has no media "
                  "libraries (see --help)\r\n");
        ++refused;
    }
    EXPECT_GT(refused, 0U);
}

// Without a copy, the history of recent runs lives in the user's local application data folder.
TEST(PickWin, KeepsTheHistoryInTheLocalApplicationDataFolder)
{
    TempTree tree;
    tree.write("lib/a.mp3", "a");
    const testing::ScopedEnv local("LOCALAPPDATA", tree.path("local"));
    const Outcome outcome = pick(
        tree, {"--search", tree.path("lib"), "--avoid-recent", "2", "--output", tree.path("out.m3u"), "--quiet"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> kept = NamesIn(tree.path("local\\vantoli"));
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0].size(), 16U + std::string(".history").size()) << kept[0];
}

TEST(PickWin, SeparatorSlashAndBackslashBothWorkAndBackslashIsTheDefault)
{
    TempTree tree;
    const std::string a = tree.write("lib/pop/a.mp3", "a");
    const std::string lib = tree.path("lib");
    std::string slashed = a;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const struct
    {
        std::vector<std::string> separator;
        std::string entry;
    } cases[] = {{{}, a}, {{"--separator", "backslash"}, a}, {{"--separator", "slash"}, slashed}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--search", lib, "--output", "-", "--quiet"};
        args.insert(args.end(), c.separator.begin(), c.separator.end());
        const Outcome outcome = pick(tree, args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.entry + "\r\n");
    }
}

// The text the program shows on a console of this test's own, read back from the screen. The
// program is started on that console, so its standard output and error are the console itself.
class OwnConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << "no console: error " << GetLastError();
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        m_screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
            OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(m_screen, INVALID_HANDLE_VALUE);
        // Wide and tall enough that no line wraps and nothing scrolls away.
        ASSERT_TRUE(SetConsoleScreenBufferSize(m_screen, COORD{400, 400})) << GetLastError();
    }

    void TearDown() override
    {
        CloseHandle(m_screen);
        FreeConsole();
    }

    // Runs the program on the console to its end; its exit status.
    int runOnConsole(const std::vector<std::string>& args) const
    {
        return runWithOutputOn(pickCommand(args), m_screen, m_screen);
    }

    // Every cell of the screen buffer, row after row, each row's trailing blanks dropped.
    std::wstring screen() const
    {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(m_screen, &info)) {
            return {};
        }
        std::wstring text;
        std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(m_screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
            std::wstring shown = row.substr(0, read);
            shown.erase(shown.find_last_not_of(L' ') + 1);
            text += shown + L"\n";
        }
        return text;
    }

    HANDLE m_screen = INVALID_HANDLE_VALUE;
};

TEST_F(OwnConsole, ShowsEveryLetterAndNoEscapeSequence)
{
    TempTree tree;
    tree.write("lib/a.mp3", "a");
    ASSERT_EQ(runOnConsole({"--help"}), 0);
    // Not the UTF-8 bytes in the console's code page ("\u253c\u00fc\u251c\u2502d..." in 437).
    EXPECT_NE(screen().find(L"(Lodz Muller for \u0141\u00f3d\u017a M\u00fcller)"), std::wstring::npos);

    const std::string output = tree.path("\xc5\x81\xc3\xb3"
                                         "d\xc5\xba.m3u"); // Łódź.m3u
    ASSERT_EQ(runOnConsole({"--search", tree.path("lib"), "--output", output, "--seed", "4"}), 0);
    const std::wstring shown = screen();
    EXPECT_NE(shown.find(L"seed 4, playlist " + wide(output)), std::wstring::npos);
    // The status line of the walk was drawn and cleared with blanks, not with ESC [ K.
    EXPECT_EQ(shown.find(L'\x1b'), std::wstring::npos);
    EXPECT_EQ(shown.find(L"[K"), std::wstring::npos);
    EXPECT_EQ(shown.find(L"walking:"), std::wstring::npos);
}

TEST_F(DriveS, CopiesOntoAnotherDriveWholeNumberedAndNeverOverAFile)
{
    const std::string a = m_tree.write("lib/a.mp3", std::string(5000, 'a'));
    const std::string b = m_tree.write("lib/sub/b.mp3", std::string(7000, 'b'));
    const std::vector<std::string> args
        = {"--search", m_tree.path("lib"), "--copy-to", "S:\\stick\\music", "--seed", "2", "--quiet"};
    const Outcome first = pick(m_tree, args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const std::vector<std::string> copied = NamesIn("S:\\stick\\music");
    const std::vector<std::string> expected = {"001 - a.mp3", "002 - b.mp3", "vantoli.m3u"};
    const std::vector<std::string> swapped = {"001 - b.mp3", "002 - a.mp3", "vantoli.m3u"};
    ASSERT_TRUE(copied == expected || copied == swapped); // no temporary file, no lock file left
    const bool aFirst = copied == expected;
    EXPECT_EQ(ReadBytes("S:\\stick\\music\\vantoli.m3u"),
        aFirst ? "001 - a.mp3\r\n002 - b.mp3\r\n" : "001 - b.mp3\r\n002 - a.mp3\r\n");
    EXPECT_EQ(ReadBytes(std::string("S:\\stick\\music\\") + (aFirst ? "001 - a.mp3" : "002 - a.mp3")), ReadBytes(a));
    EXPECT_EQ(ReadBytes(std::string("S:\\stick\\music\\") + (aFirst ? "002 - b.mp3" : "001 - b.mp3")), ReadBytes(b));

    // The playlist's name is taken: nothing is copied, and what is there stays.
    const Outcome again = pick(m_tree, args);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "vantoli-pick: will not overwrite S:\\stick\\music\\vantoli.m3u; nothing copied\r\n");
    EXPECT_EQ(NamesIn("S:\\stick\\music"), copied);

    // Another list name: the copies are numbered after the ones there.
    std::vector<std::string> named = args;
    named.insert(named.end(), {"--name", "car"});
    const Outcome more = pick(m_tree, named);
    ASSERT_EQ(more.status, 0) << more.err;
    const std::string carList = ReadBytes("S:\\stick\\music\\car.m3u").value_or("");
    EXPECT_TRUE(carList == "003 - a.mp3\r\n004 - b.mp3\r\n" || carList == "003 - b.mp3\r\n004 - a.mp3\r\n") << carList;
}

// A FLAC file, which ctest makes with the ffmpeg command before the test, lands on the stick as an
// MP3 of the bitrate asked for, with an ID3v2.3 tag that holds its artist, and the m3u8 names it.
TEST_F(DriveS, ConvertsAFlacIntoAnMp3WithItsTags)
{
    if (!VANTOLI_TEST_MEDIA) {
        GTEST_SKIP() << "this build has no media libraries";
    }
    const char* fixtures = std::getenv("VANTOLI_MEDIA_FIXTURES");
    ASSERT_NE(fixtures, nullptr) << "VANTOLI_MEDIA_FIXTURES must name the folder of the FLAC fixture (ctest does this)";
    const std::optional<std::string> flac = ReadBytes(std::string(fixtures) + "\\song.flac");
    ASSERT_TRUE(flac.has_value());
    m_tree.write("lib/Artist/01 - Song.flac", *flac);
    const Outcome outcome = pick(m_tree,
        {"--search", m_tree.path("lib"), "--formats", "flac", "--transcode", "mp3:128", "--copy-to", "S:\\car",
            "--playlist", "m3u8", "--quiet"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(NamesIn("S:\\car"), (std::vector<std::string>{"001 - 01 - Song.mp3", "vantoli.m3u8"}));
    const std::string mp3 = ReadBytes("S:\\car\\001 - 01 - Song.mp3").value_or("");
    ASSERT_GT(mp3.size(), 10U);
    EXPECT_EQ(mp3.substr(0, 5), std::string("ID3\x03\x00", 5)); // ID3v2.3, as car stereos read
    EXPECT_NE(mp3.find("TPE1"), std::string::npos); // the artist's frame
    const std::size_t tagBytes = 10 + ((static_cast<std::size_t>(mp3[6]) & 0x7f) << 21)
        + ((static_cast<std::size_t>(mp3[7]) & 0x7f) << 14) + ((static_cast<std::size_t>(mp3[8]) & 0x7f) << 7)
        + (static_cast<std::size_t>(mp3[9]) & 0x7f);
    ASSERT_LT(tagBytes + 1, mp3.size());
    // An MPEG-1 Layer III frame header at 128 kbit/s follows the tag: FF FB 9x.
    EXPECT_EQ(static_cast<unsigned char>(mp3[tagBytes]), 0xFFU);
    EXPECT_EQ(static_cast<unsigned char>(mp3[tagBytes + 1]) & 0xFEU, 0xFAU);
    EXPECT_EQ(static_cast<unsigned char>(mp3[tagBytes + 2]) >> 4, 0x9U);
    EXPECT_EQ(ReadBytes("S:\\car\\vantoli.m3u8"), "#EXTM3U\r\n#EXTINF:2,Łódź Müller - Song\r\n001 - 01 - Song.mp3\r\n");
}

TEST_F(DriveS, AFolderAnotherRunHoldsIsLeftAlone)
{
    m_tree.write("lib/a.mp3", "a");
    ASSERT_TRUE(CreateDirectoryW(L"S:\\held", nullptr));
    const HANDLE lock = CreateFileW(L"S:\\held\\.vantoli-lock", GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    ASSERT_TRUE(LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole));
    const Outcome held = pick(m_tree, {"--search", m_tree.path("lib"), "--copy-to", "S:\\held", "--quiet"});
    EXPECT_EQ(held.status, 1);
    EXPECT_EQ(held.err, "vantoli-pick: another vantoli-pick run is copying into S:\\held; nothing copied\r\n");
    EXPECT_EQ(NamesIn("S:\\held"), std::vector<std::string>{".vantoli-lock"});
    UnlockFileEx(lock, 0, 1, 0, &whole);
    CloseHandle(lock);

    const Outcome free = pick(m_tree, {"--search", m_tree.path("lib"), "--copy-to", "S:\\held", "--quiet"});
    EXPECT_EQ(free.status, 0) << free.err;
    // The run that owned the folder removed the lock file, as it does on Linux.
    EXPECT_EQ(NamesIn("S:\\held"), (std::vector<std::string>{"001 - a.mp3", "vantoli.m3u"}));
}

// Ctrl-C in the program's console once a copy is under way: exit 130, the copy under way removed,
// the whole ones listed. The program gets a console of its own, which this test joins to press it.
TEST_F(DriveS, AnInterruptedCopyRemovesTheCopyUnderWayAndListsTheWholeOnes)
{
    constexpr int kFiles = 40;
    constexpr std::uint64_t kBytes = 32U << 20;
    for (int i = 0; i < kFiles; ++i) {
        m_tree.file("lib/track " + std::to_string(10 + i) + ".mp3", kBytes);
    }
    std::wstring line;
    for (const std::string& argument : pickCommand(
             {"--search", m_tree.path("lib"), "--copy-to", "S:\\stick", "--name", "car", "--seed", "3", "--quiet"})) {
        line += L"\"" + wide(argument) + L"\" ";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Wine may fail to make a new console when the machine is busy: a few tries.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        started = CreateProcessW(
            nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process);
        if (!started) {
            Sleep(500);
        }
    }
    ASSERT_TRUE(started) << "CreateProcessW failed: error " << GetLastError();
    // Once the first copy is whole and another under way.
    const auto startsWith = [](const std::vector<std::string>& names, const char* prefix) {
        return std::any_of(
            names.begin(), names.end(), [prefix](const std::string& name) { return name.rfind(prefix, 0) == 0; });
    };
    bool underWay = false;
    for (int wait = 0; wait < 6000 && !underWay; ++wait) {
        const std::vector<std::string> names = NamesIn("S:\\stick");
        underWay = startsWith(names, "001 - ") && startsWith(names, ".vantoli-pick-");
        Sleep(1);
    }
    EXPECT_TRUE(underWay);
    FreeConsole();
    ASSERT_TRUE(AttachConsole(process.dwProcessId));
    SetConsoleCtrlHandler(nullptr, TRUE); // this test ignores the key it presses
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    FreeConsole();
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 130U);

    const std::vector<std::string> left = NamesIn("S:\\stick");
    const std::vector<std::string> listed = lines(ReadBytes("S:\\stick\\car.m3u").value_or(""));
    ASSERT_FALSE(listed.empty());
    EXPECT_LT(listed.size(), static_cast<std::size_t>(kFiles));
    std::vector<std::string> expected = listed;
    expected.push_back("car.m3u");
    EXPECT_EQ(left, testing::Sorted(expected)); // no temporary file, no partial copy, no lock file
    for (const std::string& name : listed) {
        EXPECT_EQ(std::filesystem::file_size("S:\\stick\\" + name), kBytes) << name;
    }
}

} // namespace
} // namespace vantoli::companiontest
