/*
 * Checks the stick window's rules, the mapping of its profiles to options and the hand-off between
 * a run and the window, all on the test's own thread. A click on Preview, Fill or Eject leaves a
 * job with HeldWorker; runAll() runs it against the fakes, and its result waits until pump()
 * brings it into the rules. A test therefore clicks, runs and pumps in that order, and can look at
 * the state or act between the steps. The dialog answers, the seeds and the clock come from the
 * fixture, so texts, rates and times are exact.
 */
#include "app/stick_fakes.h"
#include "app/stick_hand_off.h"
#include "app/stick_profiles.h"
#include "app/stick_rules.h"
#include "platform/path_rules.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

namespace vantoli
{
namespace
{

using testing::FakeDrives;
using testing::FakeEjector;
using testing::FakeMemory;
using testing::FakeRunner;
using testing::HeldWorker;
using testing::PlanOf;
using testing::ReadBytes;
using testing::TempTree;
using Kind = companion::PlaylistDialect::Kind;
using Format = CustomChoices::Format;
using namespace std::chrono_literals;

// Sizes count in powers of 1024, and so do the window's texts: 3 * kMiB is shown as "3.0 MB".
constexpr std::uint64_t kMiB = 1024 * 1024;
// Between the folders of the copy folder: the platform's own.
const std::string kSep(1, platform::kPathSeparator);
constexpr std::uint64_t kGiB = 1024 * kMiB;

// Answers the window's dialogs from what the test has laid out. The folder answers are used up one
// by one, while the set file's answer stays until the test changes it.
class FakeView : public StickView
{
public:
    std::vector<StickPart> refreshed;
    std::deque<std::optional<std::string>> folders; // answers of the folder dialog, in turn
    std::optional<std::string> setFile;
    std::vector<std::string> folderTitles;

    void refresh(StickPart parts) override { refreshed.push_back(parts); }
    std::optional<std::string> askForSetFile() override { return setFile; }
    std::optional<std::string> askForFolder(std::string_view title) override
    {
        folderTitles.emplace_back(title);
        // An empty queue answers as Cancel does. The answer is a copy, so it outlives the entry
        // that is popped below.
        std::optional<std::string> answer = folders.empty() ? std::nullopt : folders.front();
        if (!folders.empty()) {
            folders.pop_front();
        }
        return answer;
    }
};

// 1 GiB free of 2 GiB; the last field is the identity by which a drive is found again after a
// refresh.
const StickDrive kStick{"/media/u/STICK", "STICK", 1 * kGiB, 2 * kGiB, "8:17"};
// Has no label, so the window has to name it by its root.
const StickDrive kCard{"/run/media/u/CARD", "", 512 * kMiB, 4 * kGiB, "8:33"};

// The window's rules over fakes, with the main window's session holding one folder to search and
// one to leave out.
struct StickFixture
{
    // The rules are the last member and so are destroyed first, before the fakes and the tree they
    // work with.
    TempTree tree;
    FakeView view;
    FakeDrives drives;
    FakeMemory memory;
    FakeEjector ejector;
    FakeRunner runner;
    HeldWorker worker;
    // A draw takes the first seed and removes it. Three are laid out, so a test that draws more
    // often has to add some.
    std::deque<std::uint64_t> seeds{11, 22, 33};
    // The rules' clock. It stands still unless a test moves it, which makes rates and times left
    // exact.
    std::chrono::steady_clock::time_point now{};
    // Optional because the constructor's body builds it, after the session file and the drives are
    // in place.
    std::optional<StickRules> rules;

    explicit StickFixture(bool withMedia = true, std::vector<StickDrive> listed = {kStick, kCard})
    {
        // The format of the main window's session: one folder to search, then one to leave out.
        tree.write("home/session.vtl", " 1 \r\n/music\r\n 1 \r\n/music/skip\r\n");
        drives.listed = std::move(listed);
        // The usual preview: it heeds the stop flag, and otherwise plans two files of 3 and 5 MiB,
        // 8 MiB in all, with 1 GiB free.
        runner.onPreview = [](const StickRequest&, const std::atomic<bool>& stop) -> StickPreviewResult {
            if (stop) {
                return StickStopped{};
            }
            // The seed is fixed at 11, the first one the fixture hands out; a test that draws
            // again needs a preview that returns the seed it was asked for.
            return PlanOf(11, {3 * kMiB, 5 * kMiB}, 1 * kGiB);
        };
        rules.emplace(
            view, StickServices{drives, memory, ejector, runner, worker}, tree.path("home/session.vtl"), withMedia,
            [this] {
                // Read before the pop, which destroys the element.
                const std::uint64_t seed = seeds.front();
                seeds.pop_front();
                return seed;
            },
            [this] { return now; });
    }

    // A preview that the rules refuse before any run, with the notice they give.
    void previewRefused(const std::string& notice)
    {
        rules->Preview_Click();
        EXPECT_EQ(rules->notice(), notice);
        // No job is waiting, so the refusal came from the rules themselves and the runner was not
        // asked.
        EXPECT_EQ(worker.held(), 0U);
        EXPECT_EQ(rules->stage(), StickStage::Choosing);
    }

    // A fill that ends at once with `result`.
    void filled(const StickFillResult& result)
    {
        // The result is captured by value, because the function stays in the runner after this
        // method has returned.
        runner.onFill = [result](const StickRequest&, StickObserver&, const std::atomic<bool>&) { return result; };
        rules->Fill_Click();
        worker.runAll();
        rules->pump();
    }

    // A whole preview: the click queues the job, runAll() runs it, and pump() takes the result
    // over. With the fixture's own preview the rules then hold a plan and Fill can be pressed.
    void previewed()
    {
        rules->Preview_Click();
        worker.runAll();
        rules->pump();
    }
};

// A fill that reports two steps, then lands what the test gives it, or what had landed at a stop.
StickFillResult TwoStepFill(StickObserver& observer, const std::atomic<bool>& stop, const StickOutcome& outcome)
{
    // Two steps of progress in a row, with no pump between them.
    observer.progress({StickProgress::Stage::Searching, 4, 120, 0, 0});
    observer.progress({StickProgress::Stage::Copying, 1, 2, 3 * kMiB, 8 * kMiB});
    // The flag is read after both steps, so a stop asked for before the job began ends here just
    // like one pressed during it.
    if (stop) {
        StickOutcome stopped;
        // What had landed is the first file of the usual plan, 3 MiB, and the free room is less by
        // the same amount.
        stopped.files = 1;
        stopped.bytes = 3 * kMiB;
        stopped.freeBytes = 1 * kGiB - 3 * kMiB;
        stopped.playlist = "/media/u/STICK/Music/vantoli.m3u";
        stopped.stopped = true;
        return stopped;
    }
    return outcome;
}

// The defaults are those of the custom profile as it starts, so a row of the table need go no
// further than the last field in which it differs.
struct ExpectedOptions
{
    StringList formats;
    std::optional<std::string> transcode = std::nullopt;
    std::optional<std::size_t> perFolder = std::nullopt;
    bool asciiNames = false;
    Kind playlist = Kind::M3u;
    FillRule fillRule = FillRule::Best;
    bool spreadArtists = false;
    std::optional<std::size_t> maxPerArtist = std::nullopt;
    bool albums = false;
    std::optional<std::size_t> avoidRecent = std::nullopt;
};

// Compared as a list, so the order counts as well as the names.
const StringList kEvery{"mp3", "flac", "ogg", "opus", "m4a", "wav"};

struct ProfileCase
{
    const char* name;
    StickProfile profile;
    CustomChoices custom;
    bool withMedia;
    ExpectedOptions expected;
};

// Moves the choices away from their defaults, so that one lost on its way to the options shows up.
// Whole albums are left off and have a case of their own.
CustomChoices everyChoice(Format format, std::size_t kbps)
{
    CustomChoices custom;
    custom.format = format;
    custom.kbps = kbps;
    custom.perFolder = 50;
    custom.asciiNames = true;
    custom.spreadArtists = true;
    custom.maxPerArtist = 2;
    custom.avoidRecent = 3;
    custom.fillRule = FillRule::FirstMisfit;
    custom.playlist = Kind::M3u8;
    return custom;
}

// The expected values of a row stand in the order of ExpectedOptions. Car stereo converts to
// "mp3:192" when the media libraries are there; without them it takes MP3 files alone and converts
// nothing, but keeps its 99 files a folder and its ASCII names.
TEST(StickProfiles, MapToTheCompanionsOptions)
{
    CustomChoices albums;
    albums.format = Format::Mp3Only;
    albums.albums = true;
    albums.playlist = Kind::None;
    const ProfileCase cases[] = {
        {"car stereo", StickProfile::CarStereo, {}, true, {kEvery, "mp3:192", 99, true, Kind::M3u}},
        {"car stereo, no media", StickProfile::CarStereo, {}, false, {{"mp3"}, std::nullopt, 99, true, Kind::M3u}},
        {"phone", StickProfile::Phone, {}, true, {kEvery, std::nullopt, std::nullopt, false, Kind::M3u8}},
        {"phone, no media", StickProfile::Phone, {}, false, {kEvery, std::nullopt, std::nullopt, false, Kind::M3u8}},
        {"any player", StickProfile::AnyPlayer, {}, true, {kEvery, std::nullopt, std::nullopt, false, Kind::M3u}},
        {"custom as it starts", StickProfile::Custom, {}, true, {kEvery}},
        {"custom, every choice", StickProfile::Custom, everyChoice(Format::Opus, 96), true,
            {kEvery, "opus:96", 50, true, Kind::M3u8, FillRule::FirstMisfit, true, 2, false, 3}},
        {"custom aac", StickProfile::Custom, everyChoice(Format::Aac, 256), true,
            {kEvery, "aac:256", 50, true, Kind::M3u8, FillRule::FirstMisfit, true, 2, false, 3}},
        // Without the media libraries nothing converts and no tag is read.
        {"custom, every choice, no media", StickProfile::Custom, everyChoice(Format::Mp3, 128), false,
            {{"mp3"}, std::nullopt, 50, true, Kind::M3u8, FillRule::FirstMisfit, false, std::nullopt, false, 3}},
        {"custom mp3 only, albums", StickProfile::Custom, albums, true,
            {{"mp3"}, std::nullopt, std::nullopt, false, Kind::None, FillRule::Best, false, std::nullopt, true}},
    };
    // The values are compared field by field under the case's name, so a failure tells both the
    // profile and the option.
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const companion::PickOptions options = ProfileOptions(c.profile, c.custom, c.withMedia);
        EXPECT_EQ(options.formats, c.expected.formats);
        EXPECT_EQ(options.transcode, c.expected.transcode);
        EXPECT_EQ(options.perFolder, c.expected.perFolder);
        EXPECT_EQ(options.asciiNames, c.expected.asciiNames);
        EXPECT_EQ(options.dialect.kind, c.expected.playlist);
        EXPECT_EQ(options.fillRule, c.expected.fillRule);
        EXPECT_EQ(options.spreadArtists, c.expected.spreadArtists);
        EXPECT_EQ(options.maxPerArtist, c.expected.maxPerArtist);
        EXPECT_EQ(options.albums, c.expected.albums);
        EXPECT_EQ(options.avoidRecent, c.expected.avoidRecent);
        // The companion's defaults of the playlist's form: CR LF, the platform's separator, no
        // byte-order mark.
        EXPECT_TRUE(options.dialect.crlf);
        EXPECT_EQ(options.dialect.backslash, platform::kPathSeparator == '\\');
        EXPECT_FALSE(options.dialect.bom);
        // A profile leaves the dry run and the copy folder unset; the rules fill them in when they
        // make a request.
        EXPECT_FALSE(options.dryRun);
        EXPECT_FALSE(options.copyTo.has_value());
    }
}

TEST(StickProfiles, KeysAndCaptions)
{
    const std::pair<StickProfile, std::pair<const char*, const char*>> table[] = {
        {StickProfile::CarStereo, {"car-stereo", "Car stereo"}},
        {StickProfile::Phone, {"phone", "Phone"}},
        {StickProfile::AnyPlayer, {"any-player", "Any player"}},
        {StickProfile::Custom, {"custom", "Custom"}},
    };
    for (const auto& [profile, names] : table) {
        EXPECT_EQ(StickProfileKey(profile), names.first);
        EXPECT_EQ(StickProfileCaption(profile), names.second);
        // The way back from the key has to give the same profile, since the key is what a stick
        // remembers.
        EXPECT_EQ(StickProfileFromKey(names.first), profile);
    }
    // The beginning of a key is not enough: "car" does not stand for "car-stereo".
    EXPECT_EQ(StickProfileFromKey("car"), std::nullopt);
    EXPECT_EQ(StickProfileFromKey(""), std::nullopt);
}

// Looks for fragments, so the rest of the sentence is free to change; the next test pins the whole
// wording.
TEST(StickProfiles, NotesSayWhatThisBuildCannot)
{
    const std::string car = ProfileNote(StickProfile::CarStereo, {}, false);
    EXPECT_NE(car.find("cannot convert"), std::string::npos) << car;
    EXPECT_NE(car.find("MP3 files only"), std::string::npos) << car;
    EXPECT_NE(car.find("as they are"), std::string::npos) << car;
    // With the media libraries there is nothing to leave out, so the note has no "cannot" in it.
    EXPECT_EQ(ProfileNote(StickProfile::CarStereo, {}, true).find("cannot"), std::string::npos);
    const std::string custom = ProfileNote(StickProfile::Custom, everyChoice(Format::Mp3, 128), false);
    EXPECT_NE(custom.find("converting"), std::string::npos) << custom;
    EXPECT_NE(custom.find("artist rules"), std::string::npos) << custom;
    EXPECT_EQ(ProfileNote(StickProfile::Custom, everyChoice(Format::Mp3, 128), true).find("cannot"), std::string::npos);
}

// Pins the order of the parts: the format, the folder and name rules, the artist rules, the recent
// runs, the fill rule, the playlist. A choice that was not made adds no words, except that the
// format, the fill rule and the playlist are named even at their defaults.
TEST(StickProfiles, CustomNoteSaysWhatWasChosen)
{
    EXPECT_EQ(ProfileNote(StickProfile::Custom, {}, true),
        "Every music file as it is, filled as full as it goes, an M3U playlist.");
    EXPECT_EQ(ProfileNote(StickProfile::Custom, everyChoice(Format::Opus, 96), true),
        "Opus at 96 kbps (other files converted), at most 50 files a folder, names in ASCII, artists spread apart, "
        "at most 2 files an artist, the files of the last 3 runs drawn last, filled until a file does not fit, an "
        "M3U8 playlist.");
    // AAC was chosen, but without the media libraries the note speaks of MP3 files as they are.
    // The two artist rules vanish from the list of choices and come back at the end among what is
    // left out; the limit a folder, the names and the recent runs need no tags and stay.
    EXPECT_EQ(ProfileNote(StickProfile::Custom, everyChoice(Format::Aac, 128), false),
        "MP3 files only, as they are, at most 50 files a folder, names in ASCII, the files of the last 3 runs drawn "
        "last, filled until a file does not fit, an M3U8 playlist. This build of Vantoli cannot convert music files "
        "or read their tags, so it leaves out converting (MP3 files are copied as they are), the artist rules (they "
        "need the tags).");
    CustomChoices albums;
    albums.format = Format::Mp3Only;
    albums.albums = true;
    albums.playlist = Kind::None;
    EXPECT_EQ(ProfileNote(StickProfile::Custom, albums, true),
        "MP3 files only, as they are, whole albums, filled as full as it goes, no playlist.");
}

TEST(StickSource, TheMainWindowsSessionIsReadAndNeverWritten)
{
    StickFixture f;
    const std::string session = f.tree.path("home/session.vtl");
    // The bytes are taken before the window loads, to be compared once it has been edited and
    // closed.
    const std::optional<std::string> before = ReadBytes(session);
    f.rules->Form_Load();
    EXPECT_EQ(f.rules->directorySet().searchDirs, StringList{"/music"});
    EXPECT_EQ(f.rules->directorySet().excludeDirs, StringList{"/music/skip"});
    EXPECT_EQ(f.rules->sourceText(), "The main window's folders, from " + session);

    // The first answer goes to the folder to search, the second to the one to leave out.
    f.view.folders = {"/more", "/more/skip"};
    f.rules->AddFolder_Click();
    f.rules->AddExclude_Click();
    // Row 0 is the session's own folder; the added one came after it and is what remains.
    f.rules->RemoveFolder_Click(0);
    f.rules->RemoveExclude_Click(0);
    EXPECT_EQ(f.rules->directorySet().searchDirs, StringList{"/more"});
    EXPECT_EQ(f.rules->directorySet().excludeDirs, StringList{"/more/skip"});
    EXPECT_EQ(f.rules->sourceText(), "Folders chosen in this window");
    f.rules->Form_Unload();
    // Checked after the unload, the moment at which the main window's rules do write this file.
    EXPECT_EQ(ReadBytes(session), before);

    // Takes the session's folders again in place of those chosen here: "/more" is gone and
    // "/music" is back.
    f.rules->SessionSet_Click();
    EXPECT_EQ(f.rules->directorySet().searchDirs, StringList{"/music"});
}

TEST(StickSource, NoSessionYet)
{
    StickFixture f;
    // The fixture has written the session already; it has to go before Form_Load() looks for it.
    std::filesystem::remove(f.tree.path("home/session.vtl"));
    f.rules->Form_Load();
    EXPECT_TRUE(f.rules->directorySet().searchDirs.empty());
    EXPECT_NE(f.rules->sourceText().find("has saved no folders yet"), std::string::npos);
    // Looking for a session must not create one.
    EXPECT_FALSE(std::filesystem::exists(f.tree.path("home/session.vtl")));
    f.previewRefused("Add a folder to search, or choose a set file.");
}

TEST(StickSource, ASetFile)
{
    StickFixture f;
    f.rules->Form_Load();
    // The loaded set replaces the session's, including its folder to leave out: the second count
    // is zero.
    f.view.setFile = f.tree.write("car.vtl", " 2 \r\n/a\r\n/b\r\n 0 \r\n");
    f.rules->LoadSet_Click();
    EXPECT_EQ(f.rules->directorySet().searchDirs, (StringList{"/a", "/b"}));
    EXPECT_TRUE(f.rules->directorySet().excludeDirs.empty());
    EXPECT_EQ(f.rules->sourceText(), "The set file " + *f.view.setFile);

    // A file that is missing, or ends before its count, leaves the set as it was.
    f.view.setFile = f.tree.path("none.vtl");
    f.rules->LoadSet_Click();
    EXPECT_EQ(f.rules->notice(), "There is no set file " + *f.view.setFile + ".");
    // The count promises three folders and the file holds one. The set is refused as a whole, so
    // "/c" does not get in and "/a" and "/b" stay.
    f.view.setFile = f.tree.write("short.vtl", " 3 \r\n/c\r\n");
    f.rules->LoadSet_Click();
    EXPECT_NE(f.rules->notice().find("could not be read whole"), std::string::npos);
    EXPECT_EQ(f.rules->directorySet().searchDirs, (StringList{"/a", "/b"}));
}

// What a stick remembers is looked up by its root. Both drives have an entry here, but just the
// card's is one the window can use.
TEST(StickTarget, DrivesFromTheSourceWithWhatTheStickRemembers)
{
    StickFixture f;
    f.memory.folders[kCard.root] = "Car/Music";
    f.memory.profiles[kCard.root] = "phone";
    // A key that belongs to no profile; the window has to stay at Car stereo.
    f.memory.profiles[kStick.root] = "no-such-profile";
    f.rules->Form_Load();
    // A drive with a label shows its root in brackets, one without shows the root alone. The entry
    // for another folder comes last, after the drives.
    EXPECT_EQ(f.rules->targetChoices(),
        (std::vector<std::string>{"STICK (/media/u/STICK) \u2014 1.00 GB free of 2.00 GB",
            "/run/media/u/CARD \u2014 512.0 MB free of 4.00 GB", "Other folder..."}));
    // The first drive is chosen; a profile key the window does not know changes nothing.
    EXPECT_EQ(f.rules->targetIndex(), 0);
    EXPECT_EQ(f.rules->musicFolder(), "Music");
    EXPECT_EQ(f.rules->profile(), StickProfile::CarStereo);
    EXPECT_EQ(f.rules->targetText(), "1.00 GB free of 2.00 GB");

    // Choosing the other drive brings in what that drive remembers, its folder and its profile
    // together.
    f.rules->Target_Change(1);
    EXPECT_EQ(f.rules->musicFolder(), "Car/Music");
    EXPECT_EQ(f.rules->profile(), StickProfile::Phone);
}

TEST(StickTarget, OtherFolder)
{
    // No drive is listed, so row 0 is the entry for another folder, and choosing it asks the
    // folder dialog.
    StickFixture f(true, {});
    // The one folder whose room is known; any other path gets no answer from the fake.
    f.drives.spaces["/srv/copy"] = {100 * kMiB, 200 * kMiB};
    f.rules->Form_Load();
    EXPECT_EQ(f.rules->targetIndex(), -1);
    EXPECT_EQ(f.rules->targetChoices(), std::vector<std::string>{"Other folder..."});
    EXPECT_EQ(f.rules->targetPlaceholder(), "No stick found: plug one in and press Refresh, or choose Other folder...");

    // Used up by the three changes below: a cancelled dialog, a folder whose room cannot be found,
    // and one that works. The first two leave nothing chosen.
    f.view.folders = {std::nullopt, "/nowhere", "/srv/copy"};
    f.rules->Target_Change(0); // Cancel
    EXPECT_EQ(f.rules->targetIndex(), -1);
    f.rules->Target_Change(0);
    EXPECT_EQ(f.rules->notice(), "Cannot find the free space of /nowhere.");
    EXPECT_EQ(f.rules->targetIndex(), -1);
    f.rules->Target_Change(0);
    // The folder now stands in the list itself as row 0, and the entry for another folder has
    // moved down to row 1.
    EXPECT_EQ(f.rules->targetIndex(), 0);
    EXPECT_EQ(f.rules->targetChoices(),
        (std::vector<std::string>{"/srv/copy \u2014 100.0 MB free of 200.0 MB", "Other folder..."}));
    f.previewed();
    // The music folder is added below the folder chosen by hand, just as on a stick.
    EXPECT_EQ(f.runner.previews().at(0).options.copyTo, "/srv/copy" + kSep + "Music");
}

TEST(StickTarget, AStickPulledOutIsNoLongerChosen)
{
    StickFixture f;
    f.rules->Form_Load();
    f.rules->Target_Change(1);
    // The card moves from row 1 to row 0, so keeping the row number would point past it.
    f.drives.listed = {kCard};
    f.rules->RefreshDrives_Click();
    EXPECT_EQ(f.rules->targetIndex(), 0); // the same card, found by its identity
    f.drives.listed = {kStick};
    f.rules->RefreshDrives_Click();
    // The other stick is there at row 0, yet it is not chosen in place of the one that went: a
    // fill must not go to a stick the user did not pick.
    EXPECT_EQ(f.rules->targetIndex(), -1);
    EXPECT_EQ(f.rules->notice(), "The stick /run/media/u/CARD is no longer there.");
    f.previewRefused("Choose the stick to fill.");
}

// Both identities are empty and so would match each other. The root has to decide, or the choice
// would jump from one stick to the other.
TEST(StickTarget, WithoutIdentitiesTheMountPointTellsTheSticks)
{
    const StickDrive first{"/media/u/A", "A", kGiB, 2 * kGiB, ""};
    const StickDrive second{"/media/u/B", "B", kGiB, 2 * kGiB, ""};
    StickFixture f(true, {first, second});
    f.rules->Form_Load();
    f.rules->Target_Change(1);
    // The chosen stick was row 1 and is now the only one, at row 0.
    f.drives.listed = {second};
    f.rules->RefreshDrives_Click();
    EXPECT_EQ(f.rules->targetIndex(), 0);
    f.drives.listed = {first};
    f.rules->RefreshDrives_Click();
    EXPECT_EQ(f.rules->targetIndex(), -1);
    // Names the stick by its label; the card in the test before has none and is named by its root.
    EXPECT_EQ(f.rules->notice(), "The stick B is no longer there.");
}

TEST(StickRequests, WhatThePreviewAndTheFillAsk)
{
    StickFixture f;
    f.rules->Form_Load();
    // The flag is false, so the text counts as a budget in megabytes; with true there is no budget
    // of the user's own.
    f.rules->Budget_Change(false, "512");
    f.previewed();
    ASSERT_EQ(f.runner.previews().size(), 1U);
    const StickRequest preview = f.runner.previews()[0];
    EXPECT_EQ(preview.profile, "car-stereo");
    EXPECT_EQ(preview.musicFolder, "Music");
    EXPECT_EQ(preview.options.searchDirs, StringList{"/music"});
    EXPECT_EQ(preview.options.excludeDirs, StringList{"/music/skip"});
    // The folders are handed over as lists, so the request names no set file.
    EXPECT_FALSE(preview.options.setFile.has_value());
    EXPECT_EQ(preview.options.copyTo, "/media/u/STICK" + kSep + "Music");
    EXPECT_EQ(preview.options.budgetMegabytes, 512.0);
    EXPECT_EQ(preview.options.seed, 11U);
    EXPECT_TRUE(preview.options.dryRun);
    EXPECT_TRUE(preview.options.estimate); // Car stereo converts: the plan comes from the estimates
    EXPECT_EQ(preview.options.transcode, "mp3:192");
    // The 1.00 GB is the budget in the fake's plan, which PlanOf sets to the free room, not the
    // 512 that was asked for: the text reports what the run returned.
    EXPECT_EQ(f.rules->progressText(), "2 files, 8.0 MB would land on the stick, within a budget of 1.00 GB.");

    f.runner.onFill = [](const StickRequest&, StickObserver&, const std::atomic<bool>&) -> StickFillResult {
        return StickOutcome{};
    };
    f.rules->Fill_Click();
    // No pump is needed here: the runner keeps a request as soon as the job has begun.
    f.worker.runAll();
    ASSERT_EQ(f.runner.fills().size(), 1U);
    const StickRequest fill = f.runner.fills()[0];
    EXPECT_EQ(fill.options.seed, 11U); // the plan that was shown
    // The fill takes the preview's options with the dry run and the estimate switched off. With
    // the same seed that makes it the real run of the plan on show.
    EXPECT_FALSE(fill.options.dryRun);
    EXPECT_FALSE(fill.options.estimate);
    EXPECT_EQ(fill.options.copyTo, "/media/u/STICK" + kSep + "Music");
}

TEST(StickRequests, ChoicesRefused)
{
    struct Case
    {
        const char* musicFolder;
        const char* budget;
        const char* notice;
    };
    // The folder must stay below the stick's root: "A/../.." goes down one level and up two, which
    // ends above it. A budget must be a number greater than zero with nothing after it, and its
    // bytes must fit in 64 bits, which rules out 1e308.
    const Case cases[] = {
        {"../Music", "", "The music folder must be a folder on the stick, such as Music."},
        {"/Music", "", "The music folder must be a folder on the stick, such as Music."},
        {"A/../..", "", "The music folder must be a folder on the stick, such as Music."},
        {"Music", "lots", "The budget must be a number of megabytes, such as 512."},
        {"Music", "0", "The budget must be a number of megabytes, such as 512."},
        {"Music", "32 MB", "The budget must be a number of megabytes, such as 512."},
        {"Music", "1e308", "The budget must be a number of megabytes, such as 512."},
        {"Music", "17592186044416", "The budget must be a number of megabytes, such as 512."}, // 2^44 MiB: 2^64 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.musicFolder) + " " + c.budget);
        StickFixture f;
        f.rules->Form_Load();
        f.rules->MusicFolder_Change(c.musicFolder);
        // An empty text sets the flag for no budget, so the folder cases are refused for their
        // folder and not for their budget.
        f.rules->Budget_Change(*c.budget == '\0', c.budget);
        f.previewRefused(c.notice);
    }
    // The stick's root itself, and a folder below another.
    const std::pair<const char*, std::string> folders[] = {
        {"", "/media/u/STICK"},
        {"Car/Music", "/media/u/STICK" + kSep + "Car" + kSep + "Music"},
        {"Car/Music/", "/media/u/STICK" + kSep + "Car" + kSep + "Music"},
    };
    // An empty folder gives the root without a separator after it; the slashes typed become the
    // platform's separator, and one at the end is dropped.
    for (const auto& [folder, copyTo] : folders) {
        StickFixture f;
        f.rules->Form_Load();
        f.rules->MusicFolder_Change(folder);
        f.previewed();
        EXPECT_EQ(f.runner.previews().at(0).options.copyTo, copyTo);
    }
}

TEST(StickPreview, ThePlanItsBarAndDrawAgain)
{
    StickFixture f;
    f.rules->Form_Load();
    f.rules->Preview_Click();
    // The stage changes at the click, while the job is still held and the runner has not been
    // asked.
    EXPECT_EQ(f.rules->stage(), StickStage::Previewing);
    EXPECT_TRUE(f.rules->canCancel());
    EXPECT_FALSE(f.rules->canFill());
    f.worker.runAll();
    // The job has ended and woken the window once, but the rules show nothing new before the pump.
    EXPECT_EQ(f.worker.wakes, 1);
    f.rules->pump();
    EXPECT_EQ(f.rules->stage(), StickStage::Planned);
    ASSERT_EQ(f.rules->planRows().size(), 2U);
    EXPECT_EQ(f.rules->planRows()[0].title, "Title 1");
    EXPECT_EQ(f.rules->planRows()[0].artist, "Artist 1");
    EXPECT_EQ(f.rules->planRows()[0].size, "3.0 MB");
    EXPECT_EQ(f.rules->seedText(), "Seed 11");
    EXPECT_EQ(f.rules->progressText(), "2 files, 8.0 MB would land on the stick.");
    // 2 GiB with 1 GiB free, 8 MiB landing.
    EXPECT_EQ(f.rules->spaceBar(), (SpaceBar{1 * kGiB, 8 * kMiB, 1 * kGiB - 8 * kMiB}));
    // 1 GiB is 1024 MiB, and 8 MiB less leaves 1016. Below 1 GiB the text changes from GB to MB.
    EXPECT_EQ(f.rules->spaceBarText(), "On the stick already 1.00 GB \u00b7 Lands 8.0 MB \u00b7 Stays free 1016.0 MB");
    EXPECT_TRUE(f.rules->canFill());

    // Returns the seed it was asked for, so the seed on show tells whether the rules drew a new
    // one.
    f.runner.onPreview = [](const StickRequest& request, const std::atomic<bool>&) -> StickPreviewResult {
        StickPlan plan = PlanOf(*request.options.seed, {kMiB}, 1 * kGiB);
        // With no title the row falls back on the name of the copy, without its folder and its
        // ending: "01/001 - Song.mp3" becomes "001 - Song".
        plan.rows[0].title.clear();
        plan.rows[0].target = "01/001 - Song.mp3";
        // An estimated size is marked with a tilde.
        plan.rows[0].estimated = true;
        return plan;
    };
    f.rules->DrawAgain_Click();
    f.worker.runAll();
    f.rules->pump();
    // The second seed of the fixture: drawing again takes a new one, while the first preview had
    // used 11.
    EXPECT_EQ(f.runner.previews().back().options.seed, 22U);
    EXPECT_EQ(f.rules->seedText(), "Seed 22");
    ASSERT_EQ(f.rules->planRows().size(), 1U);
    EXPECT_EQ(f.rules->planRows()[0].title, "001 - Song");
    EXPECT_EQ(f.rules->planRows()[0].size, "~1.0 MB");

    // A change of the choices drops the plan: no fill of a plan that was not shown.
    f.rules->Profile_Change(StickProfile::Phone);
    EXPECT_EQ(f.rules->stage(), StickStage::Choosing);
    EXPECT_TRUE(f.rules->planRows().empty());
    EXPECT_FALSE(f.rules->canFill());
    // Fill without a plan is ignored by the rules themselves, even if the window calls it, and no
    // job is queued.
    f.rules->Fill_Click();
    EXPECT_EQ(f.worker.held(), 0U);
    // Preview keeps the seed shown last.
    f.previewed();
    EXPECT_EQ(f.runner.previews().back().options.seed, 22U);
    EXPECT_EQ(f.runner.previews().back().profile, "phone");
    // The phone profile copies files as they are, so their sizes are known and nothing is
    // estimated.
    EXPECT_FALSE(f.runner.previews().back().options.estimate);
}

TEST(StickPreview, FailuresAndAnEmptyPlan)
{
    StickFixture f;
    f.rules->Form_Load();
    // The three parts of a failure are put together as what failed, where, and the reason after a
    // colon.
    f.runner.onPreview = [](const StickRequest&, const std::atomic<bool>&) -> StickPreviewResult {
        return StickFailure{"cannot use the folder", "/media/u/STICK/Music", "Permission denied"};
    };
    f.previewed();
    EXPECT_EQ(f.rules->notice(), "The preview failed: cannot use the folder /media/u/STICK/Music: Permission denied");
    EXPECT_EQ(f.rules->stage(), StickStage::Choosing);
    EXPECT_FALSE(f.rules->canFill());

    // A run that succeeds but finds nothing to copy. It needs a notice of its own, and Fill stays
    // off.
    f.runner.onPreview
        = [](const StickRequest&, const std::atomic<bool>&) -> StickPreviewResult { return PlanOf(11, {}, 0); };
    f.previewed();
    EXPECT_EQ(f.rules->notice(), "The plan holds no file: nothing would be copied.");
    EXPECT_FALSE(f.rules->canFill());
}

// Follows one stick from the plan through the fill to an eject that fails and one that works.
TEST(StickFill, ProgressSummaryAndEject)
{
    StickFixture f;
    f.rules->Form_Load();
    f.previewed();
    StickOutcome done;
    done.files = 2;
    done.bytes = 8 * kMiB;
    done.freeBytes = 1 * kGiB - 8 * kMiB;
    done.playlist = "/media/u/STICK/Music/vantoli.m3u";
    done.leftOut = {{"/music/big.flac", "larger than the room left"}};
    // Captured by reference, which holds because the outcome lives to the end of the test and the
    // job runs within it.
    f.runner.onFill
        = [&done](const StickRequest&, StickObserver& observer, const std::atomic<bool>&) -> StickFillResult {
        observer.progress({StickProgress::Stage::Searching, 4, 120, 0, 0});
        observer.warning({"no folder to search", "/mnt/old", "No such file or directory"});
        return done;
    };
    EXPECT_FALSE(f.rules->progressShown());
    f.rules->Fill_Click();
    // The job is still held, so the choices are locked from the click on and not from the first
    // progress.
    EXPECT_EQ(f.rules->stage(), StickStage::Filling);
    EXPECT_TRUE(f.rules->progressShown());
    EXPECT_FALSE(f.rules->canEdit());
    EXPECT_FALSE(f.rules->ejectShown());

    f.now += 10s;
    f.worker.runAll();
    f.rules->pump();
    EXPECT_EQ(f.rules->stage(), StickStage::Ended);
    // The lines come in a fixed order: what landed, the playlist, the room left, the number left
    // out, the files left out with their reasons, and the warnings last.
    EXPECT_EQ(f.rules->summaryLines(),
        (std::vector<std::string>{"Filled: 2 files (8.0 MB) copied onto the stick.",
            "The playlist /media/u/STICK/Music/vantoli.m3u lists the files that landed.",
            "1016.0 MB stays free on the stick.", "Left out: 1 file.", "/music/big.flac: larger than the room left",
            "Warning: no folder to search /mnt/old: No such file or directory"}));
    EXPECT_EQ(f.rules->progressText(), "Done.");
    EXPECT_EQ(f.rules->progressPermille(), 1000);
    // The stick's list shows what the fill left free.
    EXPECT_EQ(f.rules->targetChoices()[0], "STICK (/media/u/STICK) \u2014 1016.0 MB free of 2.00 GB");
    // The fake still lists this stick with 1 GiB free, so the new figure comes from the fill's
    // outcome and not from asking for the drives again.
    EXPECT_EQ(f.rules->targetText(), "1016.0 MB free of 2.00 GB");

    EXPECT_TRUE(f.rules->ejectShown());
    EXPECT_EQ(f.rules->ejectAdvice(), "");
    // An answer from the fake is the reason of a failure; no answer means that the eject worked.
    f.ejector.answer = "Device /dev/sdb1 is busy";
    f.rules->Eject_Click();
    // Off the window's thread: the stick's cached writes may take a while.
    EXPECT_EQ(f.rules->stage(), StickStage::Ejecting);
    // The click has queued a job and not called the ejector: the call comes with runAll(). Until
    // then a second eject and a new preview are both refused.
    EXPECT_TRUE(f.ejector.ejected.empty());
    EXPECT_FALSE(f.rules->canEject());
    EXPECT_FALSE(f.rules->canPreview());
    EXPECT_TRUE(f.rules->ejectShown());
    f.worker.runAll();
    f.rules->pump();
    EXPECT_EQ(f.rules->notice(), "The stick /media/u/STICK could not be ejected: Device /dev/sdb1 is busy");
    // A failed eject goes back to the end of the fill, so that the button can be pressed again.
    EXPECT_EQ(f.rules->stage(), StickStage::Ended);
    EXPECT_TRUE(f.rules->canEject());
    f.ejector.answer.reset();
    // The stick leaves the listing along with the eject, as it would on a real machine; the rules
    // then have no stick chosen.
    f.drives.listed = {kCard};
    f.rules->Eject_Click();
    f.worker.runAll();
    f.rules->pump();
    // Both attempts reached the ejector, the failed one and the one that worked.
    EXPECT_EQ(f.ejector.ejected, (std::vector<std::string>{"/media/u/STICK", "/media/u/STICK"}));
    EXPECT_EQ(f.rules->notice(), "The stick STICK can be taken out now.");
    EXPECT_FALSE(f.rules->ejectShown());
    EXPECT_EQ(f.rules->targetIndex(), -1);
    EXPECT_EQ(f.rules->targetChoices().size(), 2U); // the card, and Other folder...
    // The summary of the fill outlives the stick it tells of.
    EXPECT_EQ(f.rules->summaryLines().at(0), "Filled: 2 files (8.0 MB) copied onto the stick.");
    // With no stick chosen the click does nothing: no job is queued and the ejector's list stays
    // at two.
    f.rules->Eject_Click();
    EXPECT_EQ(f.worker.held(), 0U);
    EXPECT_EQ(f.ejector.ejected.size(), 2U);
}

// The rate is the bytes done divided by the time since copying was first seen, taken over the
// whole run and not from the last step alone.
TEST(StickFill, RateAndTimeLeftOverTheWholeRun)
{
    StickFixture f;
    f.rules->Form_Load();
    f.previewed();
    struct Step
    {
        StickProgress progress;
        std::chrono::seconds after;
        const char* text;
        int permille;
    };
    // The time of a step passes before its progress is reported. The permille is cut off and not
    // rounded: 512 KiB of 8 MiB is 62.5 and gives 62. While searching, the total is not known and
    // the bar stays at 0.
    const Step steps[] = {
        {{StickProgress::Stage::Searching, 3, 40, 0, 0}, 0s, "Searching: 3 folders, 40 files found", 0},
        {{StickProgress::Stage::Searching, 1, 1, 0, 0}, 0s, "Searching: 1 folder, 1 file found", 0},
        // Copying starts: no rate before a second has passed with bytes done.
        {{StickProgress::Stage::Copying, 0, 4, 0, 8 * kMiB}, 0s, "Copying: 0 of 4 files, 0 bytes of 8.0 MB", 0},
        {{StickProgress::Stage::Copying, 0, 4, 512 * 1024, 8 * kMiB}, 0s, "Copying: 0 of 4 files, 512.0 KB of 8.0 MB",
            62},
        // 2 MiB in 2 s: 1 MiB/s, 6 MiB left: 6 s.
        {{StickProgress::Stage::Copying, 1, 4, 2 * kMiB, 8 * kMiB}, 2s,
            "Copying: 1 of 4 files, 2.0 MB of 8.0 MB, 1.0 MB/s, 0:06 left", 250},
        // 6 MiB in 100 s: 61.4 KiB/s, 2 MiB left: 33.3 s, rounded up.
        {{StickProgress::Stage::Copying, 3, 4, 6 * kMiB, 8 * kMiB}, 98s,
            "Copying: 3 of 4 files, 6.0 MB of 8.0 MB, 61.4 KB/s, 0:34 left", 750},
    };
    // The worker runs the job on the test's thread, so the fill can move the clock and pump the
    // rules between two steps, as a live window would.
    f.runner.onFill
        = [&f, &steps](const StickRequest&, StickObserver& observer, const std::atomic<bool>&) -> StickFillResult {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.text);
            f.now += step.after;
            observer.progress(step.progress);
            f.rules->pump();
            EXPECT_EQ(f.rules->progressText(), step.text);
            EXPECT_EQ(f.rules->progressPermille(), step.permille);
        }
        return StickOutcome{};
    };
    f.rules->Fill_Click();
    f.worker.runAll();
}

// Bytes that were done before the window first saw the copying must not count towards the rate, as
// the time they took is not known.
TEST(StickFill, ThePaceCountsFromTheFirstCopyingSeen)
{
    StickFixture f;
    f.rules->Form_Load();
    f.previewed();
    f.runner.onFill = [&f](const StickRequest&, StickObserver& observer, const std::atomic<bool>&) -> StickFillResult {
        // The first progress the window sees has 2 MiB done already: handed over while it was busy.
        observer.progress({StickProgress::Stage::Copying, 1, 4, 2 * kMiB, 8 * kMiB});
        // This pump sets the starting point: 2 MiB done, at the present time of the clock.
        f.rules->pump();
        EXPECT_EQ(f.rules->progressText(), "Copying: 1 of 4 files, 2.0 MB of 8.0 MB");
        // Half a second is less than the second that has to pass, so there is no rate yet although
        // a further MiB has landed.
        f.now += 500ms;
        observer.progress({StickProgress::Stage::Copying, 1, 4, 3 * kMiB, 8 * kMiB});
        f.rules->pump();
        EXPECT_EQ(f.rules->progressText(), "Copying: 1 of 4 files, 3.0 MB of 8.0 MB");
        // 2 MiB in 2 s since it was first seen: 1 MiB/s, 4 MiB left: 4 s.
        f.now += 1500ms;
        observer.progress({StickProgress::Stage::Copying, 2, 4, 4 * kMiB, 8 * kMiB});
        f.rules->pump();
        // Counted from zero bytes it would be 4 MiB in 2 s, which would show 2.0 MB/s and 0:02
        // left.
        EXPECT_EQ(f.rules->progressText(), "Copying: 2 of 4 files, 4.0 MB of 8.0 MB, 1.0 MB/s, 0:04 left");
        return StickOutcome{};
    };
    f.rules->Fill_Click();
    f.worker.runAll();
}

// A stop is a request: the rules go on waiting for the run to return, and its result decides what
// is shown. The cases press Cancel before the job starts, during it and after its end, and the
// last one closes the window.
TEST(StickCancel, AtEachStage)
{
    StickOutcome done;
    done.files = 2;
    done.playlist = "/media/u/STICK/Music/vantoli.m3u";
    {
        SCOPED_TRACE("during the preview");
        StickFixture f;
        f.rules->Form_Load();
        f.rules->Preview_Click();
        // The job has not started yet. It still runs below, finds the flag set and returns at
        // once.
        f.rules->Cancel_Click();
        // Stays so until the run's result is pumped; Cancel cannot be pressed twice.
        EXPECT_EQ(f.rules->stage(), StickStage::Stopping);
        EXPECT_FALSE(f.rules->canCancel());
        f.worker.runAll();
        f.rules->pump();
        EXPECT_EQ(f.rules->notice(), "The preview was cancelled.");
        EXPECT_EQ(f.rules->stage(), StickStage::Choosing);
        EXPECT_TRUE(f.rules->planRows().empty());
        // A plan that arrives although the stop was asked for is not shown either.
        f.runner.onPreview = [](const StickRequest&, const std::atomic<bool>&) -> StickPreviewResult {
            // Pays no heed to the flag, like a run that had finished just as Cancel was pressed.
            return PlanOf(11, {kMiB}, kGiB);
        };
        f.rules->Preview_Click();
        f.rules->Cancel_Click();
        f.worker.runAll();
        f.rules->pump();
        EXPECT_EQ(f.rules->notice(), "The preview was cancelled.");
        EXPECT_FALSE(f.rules->canFill());
        // A new preview runs again.
        f.previewed();
        // The stop belonged to the run before, so the new plan is shown and not dropped.
        EXPECT_EQ(f.rules->stage(), StickStage::Planned);
    }
    // Both ways have to end in the same summary, since TwoStepFill reads the flag after its steps.
    for (const bool beforeTheRun : {true, false}) {
        SCOPED_TRACE(beforeTheRun ? "before the fill's job starts" : "mid-fill");
        StickFixture f;
        f.rules->Form_Load();
        f.previewed();
        f.runner.onFill = [&](const StickRequest&, StickObserver& observer, const std::atomic<bool>& stop) {
            if (!beforeTheRun) {
                // The person presses Cancel while the copy runs.
                observer.progress({StickProgress::Stage::Copying, 1, 2, 3 * kMiB, 8 * kMiB});
                // Brings the progress into the rules while the fill is still running, so that
                // Cancel is pressed in the state a user would see.
                f.rules->pump();
                EXPECT_TRUE(f.rules->canCancel());
                f.rules->Cancel_Click();
            }
            return TwoStepFill(observer, stop, done);
        };
        f.rules->Fill_Click();
        if (beforeTheRun) {
            // Sets the stop while the job is still held, so the fill finds it already set on its
            // first look.
            f.rules->Cancel_Click();
        }
        f.worker.runAll();
        f.rules->pump();
        EXPECT_EQ(f.rules->stage(), StickStage::Ended);
        EXPECT_EQ(f.rules->progressText(), "Cancelled.");
        ASSERT_FALSE(f.rules->summaryLines().empty());
        // The figures come from the outcome of the stopped fill, one file of 3 MiB, and not from
        // the plan's two files.
        EXPECT_EQ(f.rules->summaryLines()[0],
            "Cancelled: 1 file (3.0 MB) landed before the stop; the copy under way was removed.");
        EXPECT_NE(f.rules->progressPermille(), 1000);
    }
    {
        SCOPED_TRACE("after the end");
        StickFixture f;
        f.rules->Form_Load();
        f.previewed();
        f.runner.onFill = [&](const StickRequest&, StickObserver& observer, const std::atomic<bool>& stop) {
            return TwoStepFill(observer, stop, done);
        };
        f.rules->Fill_Click();
        f.worker.runAll();
        f.rules->pump();
        // The run has ended, so there is nothing to stop, and the summary must not turn into a
        // cancelled one.
        f.rules->Cancel_Click();
        // The outcome sets two files but no bytes, hence the 0 bytes.
        EXPECT_EQ(f.rules->summaryLines()[0], "Filled: 2 files (0 bytes) copied onto the stick.");
        EXPECT_EQ(f.rules->stage(), StickStage::Ended);
    }
    {
        SCOPED_TRACE("the window closes mid-fill");
        StickFixture f;
        f.rules->Form_Load();
        f.previewed();
        bool stopSeen = false;
        f.runner.onFill = [&](const StickRequest&, StickObserver&, const std::atomic<bool>& stop) -> StickFillResult {
            // Read when the job runs, which is after the window has closed.
            stopSeen = stop;
            return StickOutcome{};
        };
        f.rules->Fill_Click();
        f.rules->Form_Unload();
        // Closing does not take the job back: it still runs, and the flag is what tells it to end.
        // Nothing is pumped after that.
        f.worker.runAll();
        EXPECT_TRUE(stopSeen);
    }
}

// A fill that fails after some progress must not look finished: the same message is the notice and
// the whole summary, and the bar is not full.
TEST(StickFill, FailuresAreShownWithTheirReasonAndNothingAsDone)
{
    const StickFailure failures[] = {
        {"cannot copy into", "/media/u/STICK/Music", "No such file or directory"}, // the stick pulled out
        {"cannot write the copy", "/media/u/STICK/Music/001 - a.mp3", "No space left on device"},
        {"cannot use the folder", "/media/u/STICK/Music", "Read-only file system"},
    };
    for (const StickFailure& failure : failures) {
        SCOPED_TRACE(failure.reason);
        StickFixture f;
        f.rules->Form_Load();
        f.previewed();
        f.runner.onFill
            = [&failure](const StickRequest&, StickObserver& observer, const std::atomic<bool>&) -> StickFillResult {
            // Leaves the bar part of the way, with 3 of 8 MiB, before the failure arrives.
            observer.progress({StickProgress::Stage::Copying, 1, 2, 3 * kMiB, 8 * kMiB});
            return failure;
        };
        f.rules->Fill_Click();
        f.worker.runAll();
        f.rules->pump();
        const std::string message
            = "The fill did not finish: " + failure.what + " " + failure.path + ": " + failure.reason;
        EXPECT_EQ(f.rules->notice(), message);
        EXPECT_EQ(f.rules->summaryLines(), std::vector<std::string>{message});
        EXPECT_EQ(f.rules->progressText(), "The fill failed.");
        EXPECT_NE(f.rules->progressPermille(), 1000);
        EXPECT_EQ(f.rules->stage(), StickStage::Ended);
        // The stage is the same as after a good fill, so the user can go on to a new preview.
        EXPECT_TRUE(f.rules->canPreview());
    }
}

// If the system's eject cannot be reached, the advice takes the button's place, so the user still
// learns what to do before pulling the stick out.
TEST(StickEject, UnreachableShowsNoButtonButAdvice)
{
    StickFixture f;
    f.ejector.canReach = false;
    f.rules->Form_Load();
    f.previewed();
    f.filled(StickOutcome{});
    EXPECT_FALSE(f.rules->ejectShown());
    EXPECT_EQ(f.rules->ejectAdvice(),
        "This computer cannot eject the stick from here: unmount it from the file manager before you take it out.");
    f.rules->Eject_Click();
    EXPECT_TRUE(f.ejector.ejected.empty());
}

// The ejector can be reached here, but a folder chosen by hand is no stick: there is neither a
// button nor advice.
TEST(StickEject, NoneForAFolderChosenByHand)
{
    StickFixture f(true, {});
    f.drives.spaces["/srv/copy"] = {100 * kMiB, 200 * kMiB};
    f.rules->Form_Load();
    f.view.folders = {"/srv/copy"};
    f.rules->Target_Change(0);
    f.previewed();
    f.filled(StickOutcome{});
    EXPECT_FALSE(f.rules->ejectShown());
    EXPECT_EQ(f.rules->ejectAdvice(), "");
}

// Progress is replaced by what comes later, while warnings are kept, as losing one would leave it
// out of the summary. One wake stands for what has gathered since the last take.
TEST(StickHandOff, KeepsTheLatestProgressAndWakesOnce)
{
    HeldWorker worker;
    StickHandOff handOff(worker);
    handOff.progress({StickProgress::Stage::Copying, 1, 9, 1, 9});
    handOff.warning({"a", "b", "c"});
    handOff.progress({StickProgress::Stage::Copying, 2, 9, 2, 9});
    EXPECT_EQ(worker.wakes, 1);
    // Hands over what has gathered and empties it. Of the two progress reports the second is left,
    // with 2 of 9 files.
    StickHandOff::Batch batch = handOff.take();
    EXPECT_EQ(batch.progress, (StickProgress{StickProgress::Stage::Copying, 2, 9, 2, 9}));
    EXPECT_EQ(batch.warnings, (std::vector<StickFailure>{{"a", "b", "c"}}));
    EXPECT_FALSE(batch.result.has_value());
    // A second take right after the first finds no progress, so nothing is shown twice.
    EXPECT_FALSE(handOff.take().progress.has_value());
    handOff.finished(StickFillResult(StickOutcome{}));
    // The batch had been taken, so the result wakes the window anew; without that second wake the
    // end of a run would wait unseen.
    EXPECT_EQ(worker.wakes, 2);
    EXPECT_TRUE(handOff.take().result.has_value());
}

} // namespace
} // namespace vantoli
