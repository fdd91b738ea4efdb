#include "companion/folder_lock.h"
#include "companion/history.h"
#include "run_pick.h"
#include "support/bytes_read.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vantoli::companiontest
{
namespace
{

using testing::ReadBytes;
using testing::TempTree;

std::set<std::string> asSet(const std::vector<std::string>& items)
{
    return {items.begin(), items.end()};
}

// A tagged sine tone of `seconds`, made by ffmpeg in the format its extension names.
std::string makeTrack(const TempTree& tree, const std::string& relative, const std::string& artist,
    const std::string& title, int track, int seconds = 1)
{
    std::filesystem::create_directories(std::filesystem::path(tree.path(relative)).parent_path());
    std::vector<std::string> command = {
        "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds)};
    for (const auto& [name, value] :
        {std::pair{"artist", artist}, {"title", title}, {"track", track > 0 ? std::to_string(track) : ""}}) {
        if (!value.empty()) {
            command.insert(command.end(), {"-metadata", std::string(name) + "=" + value});
        }
    }
    command.push_back(tree.path(relative));
    const Outcome made = run(tree, command);
    EXPECT_EQ(made.status, 0) << made.err;
    return tree.path(relative);
}

void skipWithoutMedia()
{
#if !VANTOLI_TEST_MEDIA
    GTEST_SKIP() << "this build has no media libraries";
#endif
}

TEST(Features, FormatsAreDrawnByExtensionInAnyLetterCase)
{
    TempTree tree;
    for (const char* name : {"a.mp3", "b.FLAC", "c.ogg", "d.txt", "e.Wav", "f.opus", "g.m4a", "flac"}) {
        tree.file(std::string("lib/") + name, 1000);
    }
    const struct
    {
        const char* formats;
        std::set<std::string> drawn;
    } cases[] = {
        {nullptr, {"a.mp3"}},
        {"flac,wav", {"b.FLAC", "e.Wav"}},
        {"MP3,ogg,opus", {"a.mp3", "c.ogg", "f.opus"}},
        {"m4a", {"g.m4a"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--search", tree.path("lib"), "--output", "-", "--quiet"};
        if (c.formats != nullptr) {
            args.insert(args.end(), {"--formats", c.formats});
        }
        const Outcome outcome = pick(tree, args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        std::set<std::string> drawn;
        for (const std::string& line : lines(outcome.out)) {
            drawn.insert(line.substr(tree.path("lib/").size()));
        }
        EXPECT_EQ(drawn, c.drawn) << (c.formats != nullptr ? c.formats : "default");
    }
}

TEST(Features, NumberedFoldersAndAsciiNamesKeepThePlayOrder)
{
    TempTree tree;
    const char* names[] = {"1 Łódź.mp3", "2 Müller.mp3", "3 Straße.mp3", "4 東京.mp3", "5 plain.mp3"};
    for (const char* name : names) {
        tree.write(std::string("lib/album/") + name, silentMp3(2));
    }
    const std::string stick = tree.path("stick");
    // One album in name order: the play order is known.
    const Outcome outcome = pick(tree,
        {"--search", tree.path("lib"), "--copy-to", stick, "--albums", "--per-folder", "2", "--names", "ascii",
            "--seed", "1", "--quiet"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadBytes(stick + "/vantoli.m3u"),
        "01/001 - 1 Lodz.mp3\r\n01/002 - 2 Muller.mp3\r\n02/003 - 3 Strasse.mp3\r\n02/004 - 4 __.mp3\r\n"
        "03/005 - 5 plain.mp3\r\n");
    for (const std::string& entry : lines(ReadBytes(stick + "/vantoli.m3u").value_or(""))) {
        EXPECT_EQ(ReadBytes(stick + "/" + entry), silentMp3(2)) << entry;
    }
    EXPECT_EQ(pick(tree, {"--search", tree.path("lib"), "--per-folder", "2", "--output", "-"}).status, 2);
    EXPECT_EQ(pick(tree, {"--search", tree.path("lib"), "--copy-to", stick, "--per-folder", "0"}).status, 2);
}

// After a run killed with --per-folder, the next one numbers its copies after the highest copy
// number found inside the numbered folders, and its folders after theirs; the temporary names the
// killed run left on the stick, in the numbered folders too, are removed.
TEST(Features, TheNextRunNumbersAfterWhatAKilledRunLeftInNumberedFoldersAndClearsItsTemporaries)
{
    TempTree tree;
    tree.write("lib/album/a.mp3", silentMp3(2));
    tree.write("lib/album/b.mp3", silentMp3(3));
    const std::string stick = tree.dir("stick");
    const std::vector<std::string> left = {"01/001 - x.mp3", "01/002 - y.mp3", "02/003 - z.mp3"};
    for (const std::string& name : left) {
        tree.write("stick/" + name, silentMp3(2));
    }
    const std::vector<std::string> temporaries
        = {"..vantoli-history.0123456789abcdef", ".vantoli-pick-Ab3dE9", "02/.vantoli-pick-x0x0x0"};
    for (const std::string& name : temporaries) {
        tree.write("stick/" + name, "half");
    }
    const Outcome outcome = pick(tree,
        {"--search", tree.path("lib"), "--copy-to", stick, "--albums", "--per-folder", "2", "--seed", "1", "--quiet"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadBytes(stick + "/vantoli.m3u"), "03/004 - a.mp3\r\n03/005 - b.mp3\r\n");
    for (const std::string& name : left) {
        EXPECT_TRUE(std::filesystem::exists(stick + "/" + name)) << name;
    }
    for (const std::string& name : temporaries) {
        EXPECT_FALSE(std::filesystem::exists(stick + "/" + name)) << name;
    }
}

// The history on a stick may be a link to any file: it is never written through, and nothing is
// made beside the file it leads to.
TEST(Features, AHistoryThatIsALinkIsRefusedAndNothingOutsideTheTargetIsTouched)
{
    TempTree tree;
    tree.write("lib/a.mp3", silentMp3(2));
    const std::string kept = "vantoli-history 1\nrun\n/elsewhere/x.mp3\n";
    const std::string outside = tree.write("outside/history", kept);
    const std::string stick = tree.dir("stick");
    std::filesystem::create_symlink(outside, stick + "/.vantoli-history");
    const Outcome outcome
        = pick(tree, {"--search", tree.path("lib"), "--copy-to", stick, "--avoid-recent", "2", "--quiet"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
        "vantoli-pick: will not write the history through the link " + stick + "/.vantoli-history; nothing copied\n");
    EXPECT_EQ(ReadBytes(outside), kept);
    EXPECT_EQ(testing::NamesIn(tree.path("outside")), std::vector<std::string>{"history"});
    EXPECT_EQ(testing::NamesIn(stick), std::vector<std::string>{".vantoli-history"});
}

TEST(Features, PlaylistDialectsOfAnOutputFile)
{
    TempTree tree;
    tree.write("lib/sub/a.mp3", "not audio: no duration"); // a tag reader finds nothing in it either
    const std::string playlist = tree.path("lists/car.m3u");
    std::filesystem::create_directories(tree.path("lists"));
    const struct
    {
        std::vector<std::string> options;
        std::string expected;
    } cases[] = {
        {{}, tree.path("lib/sub/a.mp3") + "\r\n"},
        {{"--playlist-paths", "relative"}, "../lib/sub/a.mp3\r\n"},
        {{"--playlist-paths", "relative", "--separator", "backslash", "--line-ends", "lf", "--bom"},
            "\xEF\xBB\xBF..\\lib\\sub\\a.mp3\n"},
        {{"--playlist", "m3u8", "--playlist-paths", "relative"}, "#EXTM3U\r\n#EXTINF:-1,a\r\n../lib/sub/a.mp3\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--search", tree.path("lib"), "--output", playlist, "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome outcome = pick(tree, args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(ReadBytes(playlist), c.expected);
    }
}

TEST(Features, AnM3u8OnTheStickNamesArtistTitleAndDuration)
{
    skipWithoutMedia();
    TempTree tree;
    // Track numbers against the names' order, a file with no title, one not tagged at all.
    makeTrack(tree, "lib/album/a.mp3", "Björk", "Jóga", 3, 2);
    makeTrack(tree, "lib/album/b.flac", "Sigur Rós", "Hoppípolla", 1, 1);
    makeTrack(tree, "lib/album/c.ogg", "No Title", "", 2, 1);
    const std::string stick = tree.path("stick");
    const Outcome outcome = pick(tree,
        {"--search", tree.path("lib"), "--formats", "mp3,flac,ogg", "--albums", "--copy-to", stick, "--playlist",
            "m3u8", "--line-ends", "lf", "--quiet"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadBytes(stick + "/vantoli.m3u8"),
        "#EXTM3U\n#EXTINF:1,Sigur Rós - Hoppípolla\n001 - b.flac\n#EXTINF:1,002 - c\n002 - c.ogg\n"
        "#EXTINF:2,Björk - Jóga\n003 - a.mp3\n");
}

TEST(Features, ArtistsAreCappedAndSpread)
{
    skipWithoutMedia();
    TempTree tree;
    for (int i = 0; i < 3; ++i) {
        makeTrack(tree, "lib/a" + std::to_string(i) + ".mp3", "Alpha", "A" + std::to_string(i), 0);
        makeTrack(tree, "lib/b" + std::to_string(i) + ".mp3", "beta", "B" + std::to_string(i), 0);
    }
    makeTrack(tree, "lib/u.mp3", "", "Untagged", 0);
    makeTrack(tree, "lib/v.mp3", "", "Untagged too", 0);
    const auto artistsOf = [&tree](const std::vector<std::string>& entries) {
        std::string artists;
        for (const std::string& entry : entries) {
            artists.push_back(entry[tree.path("lib/").size()]);
        }
        return artists;
    };
    for (const char* seed : {"1", "2", "3"}) {
        const std::vector<std::string> base
            = {"--search", tree.path("lib"), "--size", "100", "--output", "-", "--quiet", "--seed", seed};
        std::vector<std::string> capped = base;
        capped.insert(capped.end(), {"--max-per-artist", "1"});
        std::string artists = artistsOf(lines(pick(tree, capped).out));
        std::sort(artists.begin(), artists.end());
        EXPECT_EQ(artists, "abuv") << seed; // each untagged file an artist of its own

        std::vector<std::string> spread = base;
        spread.insert(spread.end(), {"--spread", "artist"});
        const std::vector<std::string> entries = lines(pick(tree, spread).out);
        EXPECT_EQ(asSet(entries), asSet(lines(pick(tree, base).out))) << seed; // the same files
        const std::string order = artistsOf(entries);
        EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end()) << order;
    }
}

// A silent MP3 of one block whose ID3v2.3 tag names its artist.
std::string taggedMp3(const std::string& artist)
{
    std::string frame = "TPE1";
    const std::size_t text = 1 + artist.size(); // the encoding byte, then ISO-8859-1
    for (int shift = 24; shift >= 0; shift -= 8) {
        frame.push_back(static_cast<char>((text >> shift) & 0xFF));
    }
    frame.append(2, '\0').append(1, '\0').append(artist);
    std::string tag = std::string("ID3\x03\0\0", 6);
    for (int shift = 21; shift >= 0; shift -= 7) {
        tag.push_back(static_cast<char>((frame.size() >> shift) & 0x7F));
    }
    return tag + frame + silentMp3(2);
}

// The artists of the copies a stick's playlist names, by the first letter of their names.
std::string artistsOnStick(const std::string& stick)
{
    std::string artists;
    for (const std::string& entry : lines(ReadBytes(stick + "/vantoli.m3u").value_or(""))) {
        artists.push_back(entry.at(6));
    }
    return artists;
}

// Onto a stick, a best fill draws again into the blocks it kept aside once the copies are known: a
// budget of five and a half blocks holds three files of a block in the first round and a fourth
// in the next. The caps and the spread hold over both rounds.
TEST(Features, TheArtistCapAndSpreadHoldOverTheRefillRoundsOfABestFill)
{
    skipWithoutMedia();
    TempTree tree;
    struct statvfs info
    {
    };
    ASSERT_EQ(::statvfs(tree.path("").c_str(), &info), 0);
    const std::string size = std::to_string(5.5 * double(info.f_frsize) / 1048576);
    const auto fill = [&tree, &size](const std::string& library, const std::string& stick, const char* seed,
                          const std::vector<std::string>& more) {
        std::vector<std::string> args = {"--search", tree.path(library), "--copy-to", tree.path(stick), "--size", size,
            "--fill", "best", "--seed", seed, "--quiet"};
        args.insert(args.end(), more.begin(), more.end());
        const Outcome outcome = pick(tree, args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return artistsOnStick(tree.path(stick));
    };
    // Files named after their artists' first letters.
    for (const char* name : {"a1", "a2", "b1", "c1", "d1"}) {
        tree.write(std::string("capped/") + name + ".mp3", taggedMp3(std::string(1, name[0]) + " artist"));
    }
    for (const char* name : {"a1", "a2", "b1", "c1"}) {
        tree.write(std::string("spread/") + name + ".mp3", taggedMp3(std::string(1, name[0]) + " artist"));
    }
    for (const char* seed : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}) {
        SCOPED_TRACE(seed);
        // Without a cap the first round takes three files and the second one more.
        EXPECT_EQ(fill("capped", std::string("free-") + seed, seed, {}).size(), 4U);
        // One file an artist: four artists, however the rounds fall.
        const std::string capped = fill("capped", std::string("capped-") + seed, seed, {"--max-per-artist", "1"});
        EXPECT_EQ(std::set<char>(capped.begin(), capped.end()).size(), 4U) << capped;
        EXPECT_EQ(capped.size(), 4U) << capped;
        // Three artists, one of them twice: an order with no neighbours of one artist always exists
        // for what the first round takes, and the second round never puts its artist beside it.
        const std::string spread = fill("spread", std::string("spread-") + seed, seed, {"--spread", "artist"});
        EXPECT_GE(spread.size(), 3U);
        EXPECT_EQ(std::adjacent_find(spread.begin(), spread.end()), spread.end()) << spread;
    }
}

TEST(Features, TheHistoryKeepsARunsFilesApartFromTheLastOnes)
{
    TempTree tree;
    for (int i = 0; i < 6; ++i) {
        tree.write("lib/" + std::to_string(i) + ".mp3", silentMp3(2)); // 834 bytes each
    }
    testing::ScopedEnv state("XDG_STATE_HOME", tree.path("state"));
    // Room for three files.
    const auto runOnce = [&tree](const std::vector<std::string>& target, const char* runs) {
        std::vector<std::string> args = {"--search", tree.path("lib"), "--avoid-recent", runs, "--quiet"};
        args.insert(args.end(), target.begin(), target.end());
        Outcome outcome = pick(tree, args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return outcome;
    };
    const std::string playlist = tree.path("car.m3u");
    runOnce({"--output", playlist, "--size", "0.0025", "--seed", "1"}, "2");
    const std::set<std::string> first = asSet(lines(ReadBytes(playlist).value_or("")));
    runOnce({"--output", playlist, "--size", "0.0025", "--seed", "1"}, "2");
    const std::set<std::string> second = asSet(lines(ReadBytes(playlist).value_or("")));
    ASSERT_EQ(first.size(), 3U);
    ASSERT_EQ(second.size(), 3U);
    std::set<std::string> both = first;
    both.insert(second.begin(), second.end());
    EXPECT_EQ(both.size(), 6U);
    // Only the last run is avoided: the first's files are the fresh ones now.
    runOnce({"--output", playlist, "--size", "0.0025", "--seed", "1"}, "1");
    EXPECT_EQ(asSet(lines(ReadBytes(playlist).value_or(""))), first);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path("state/vantoli")),
                  std::filesystem::directory_iterator()),
        1);

    // Onto a stick, the history lives there; the nightly refresh removes the copies, not the folder.
    // Room for three copies of a block and a little each, besides what the playlist and the history
    // are kept.
    const std::string stick = tree.dir("stick");
    struct statvfs info
    {
    };
    ASSERT_EQ(::statvfs(stick.c_str(), &info), 0);
    const std::string onStick = std::to_string(double(3 * (info.f_frsize + 300) + 4 * info.f_frsize) / 1048576);
    runOnce({"--copy-to", stick, "--size", onStick, "--name", "car"}, "3");
    std::set<std::string> copied;
    for (const std::string& entry : lines(ReadBytes(stick + "/car.m3u").value_or(""))) {
        copied.insert(entry.substr(6));
    }
    ASSERT_EQ(copied.size(), 3U) << ReadBytes(stick + "/car.m3u").value_or("");
    for (const auto& entry : std::filesystem::directory_iterator(stick)) {
        if (entry.path().filename().string()[0] != '.') {
            std::filesystem::remove(entry.path());
        }
    }
    runOnce({"--copy-to", stick, "--size", onStick, "--name", "car"}, "3");
    for (const std::string& entry : lines(ReadBytes(stick + "/car.m3u").value_or(""))) {
        EXPECT_EQ(copied.count(entry.substr(6)), 0U) << entry;
    }
    EXPECT_NE(ReadBytes(stick + "/.vantoli-history").value_or("").find("vantoli-history 1\nrun\n"), std::string::npos);
    // A history that is not one is not overwritten.
    tree.write("stick/.vantoli-history", "something else\n");
    std::filesystem::remove(stick + "/car.m3u");
    const Outcome damaged = pick(
        tree, {"--search", tree.path("lib"), "--copy-to", stick, "--avoid-recent", "3", "--name", "car", "--quiet"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(ReadBytes(stick + "/.vantoli-history"), "something else\n");
}

// A stick may hold anything under the history's name: one larger than any history this program
// writes is refused without being read through.
TEST(Features, AHistoryTooLargeToBeOneIsRefusedUnread)
{
    TempTree tree;
    const std::string path = tree.file("stick/.vantoli-history", std::uint64_t{80} << 20); // sparse
    const std::uint64_t readBefore = testing::BytesReadSoFar();
    EXPECT_FALSE(companion::ReadHistory(path).has_value());
    EXPECT_LE(testing::BytesReadSoFar() - readBefore, std::uint64_t{1} << 20);
}

// A dry run takes the folder as the copy would: while another run copies into it, it fails as
// the copy would, and plans nothing.
TEST(Features, ADryRunIntoAFolderAnotherRunHoldsFailsAsTheCopyWould)
{
    TempTree tree;
    tree.write("lib/a.mp3", silentMp3(2));
    const std::string stick = tree.dir("stick");
    const companion::FolderLock held(stick);
    ASSERT_EQ(held.state(), companion::FolderLock::State::Owned);
    const Outcome plan = pick(tree, {"--search", tree.path("lib"), "--copy-to", stick, "--dry-run"});
    EXPECT_EQ(plan.status, 1);
    EXPECT_EQ(plan.err, "vantoli-pick: another vantoli-pick run is copying into " + stick + "; nothing copied\n");
    EXPECT_EQ(plan.out, "");
}

TEST(Features, ADryRunShowsThePlanAndWritesNothing)
{
    TempTree tree;
    const std::string source = tree.write("lib/a.mp3", silentMp3(2));
    struct statvfs info
    {
    };
    ASSERT_EQ(::statvfs(tree.path("").c_str(), &info), 0);
    // A block, the playlist line "001 - a.mp3\r\n" and the exFAT entries of the name (three of 32 bytes).
    const std::string bytes = std::to_string(info.f_frsize + 13 + 96);
    const std::string stick = tree.path("stick");
    const Outcome plan = pick(tree, {"--search", tree.path("lib"), "--copy-to", stick, "--dry-run", "--seed", "4"});
    ASSERT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(plan.out, bytes + "\t001 - a.mp3\t" + source + "\n");
    EXPECT_NE(plan.err.find("dry run, nothing written: 1 file, " + bytes + " bytes"), std::string::npos) << plan.err;
    EXPECT_NE(plan.err.find(" bytes left free"), std::string::npos) << plan.err;
    EXPECT_FALSE(std::filesystem::exists(stick));

    const Outcome json = pick(tree,
        {"--search", tree.path("lib"), "--copy-to", stick, "--dry-run", "--json", "--seed", "4", "--avoid-recent",
            "2"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find(",\"dryRun\":true,\"free\":"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(",\"plan\":[{\"source\":\"" + source + "\",\"target\":\"001 - a.mp3\",\"bytes\":"),
        std::string::npos)
        << json.out;
    EXPECT_FALSE(std::filesystem::exists(stick));

    const Outcome listed
        = pick(tree, {"--search", tree.path("lib"), "--output", tree.path("x.m3u"), "--dry-run", "--size", "1"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "834\t" + source + "\t" + source + "\n");
    EXPECT_NE(listed.err.find(", 1047742 bytes left free"), std::string::npos) << listed.err;
    EXPECT_FALSE(std::filesystem::exists(tree.path("x.m3u")));
}

} // namespace
} // namespace vantoli::companiontest
