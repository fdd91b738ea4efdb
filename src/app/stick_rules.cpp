/*
 * Drives the stick window: it keeps the choices, the plan and the stage, and tells the view which
 * parts to draw again. A changed choice drops the plan, so that the plan on show fits the choices
 * beside it. Preview, fill and eject run as jobs on the worker, and their events and results come
 * back through m_handOff. pump takes them on the window's thread and passes a result to
 * previewEnded, fillEnded or ejectEnded, which set the next stage. The jobs read m_stop to learn
 * of a cancel, so it is cleared before a preview or fill starts.
 */
#include "app/stick_rules.h"
#include "app/stick_text.h"
#include "generation/budget.h"
#include "platform/path_rules.h"
#include "sets/set_file.h"

#include <algorithm>

namespace vantoli
{
namespace
{

constexpr char kDefaultMusicFolder[] = "Music";
constexpr char kOtherFolder[] = "Other folder...";
constexpr char kChosenHere[] = "Folders chosen in this window";
// A double cannot hold 2^64 - 1 exactly, so the bound is the first value that no longer fits, and
// the comparison with it must be strict.
constexpr double kByteCountLimit = 18446744073709551616.0; // 2^64

std::string spaceText(const StickDrive& drive)
{
    return SizeText(drive.freeBytes) + " free of " + SizeText(drive.totalBytes);
}

std::string driveCaption(const StickDrive& drive)
{
    // The label "MUSIC" at /mnt/a gives "MUSIC (/mnt/a)"; without a label the root stands alone.
    const std::string name = drive.label.empty() ? drive.root : drive.label + " (" + drive.root + ")";
    return name + " \u2014 " + spaceText(drive);
}

// The names of a folder path between its separators, empty ones left out.
std::vector<std::string_view> partsOf(std::string_view folder)
{
    // The parts are views into `folder`, whose text must outlive them. With "/" as the separator,
    // "Rock//Live/" gives "Rock" and "Live".
    std::vector<std::string_view> parts;
    for (std::size_t from = 0; from < folder.size();) {
        std::size_t end = from;
        while (end < folder.size() && !platform::IsPathSeparator(folder[end])) {
            ++end;
        }
        if (end > from) {
            parts.push_back(folder.substr(from, end - from));
        }
        from = end + 1;
    }
    return parts;
}

// A folder inside the stick: relative, without a line break and never climbing out of it. Empty
// names the stick's root.
bool insideTheStick(std::string_view folder)
{
    // The colon is refused because on Windows a name such as "D:Music" would lead to another
    // drive.
    if (!platform::FitsOnOneLine(std::string(folder)) || (!folder.empty() && platform::IsPathSeparator(folder[0]))
        || folder.find(':') != std::string_view::npos) {
        return false;
    }
    // Whole parts are compared, so "Music/../.." is refused while "Best..of" passes.
    return std::ranges::none_of(partsOf(folder), [](std::string_view part) { return part == ".."; });
}

// The music folder below the stick's root, its parts joined with the platform's separator.
std::string copyFolder(const std::string& root, std::string_view musicFolder)
{
    // Doubled and trailing separators vanish on the way, and an empty music folder gives the root
    // itself.
    std::string folder = root;
    for (const std::string_view part : partsOf(musicFolder)) {
        folder = platform::JoinPath(folder, part);
    }
    return folder;
}

std::string loadedText(SetLoad load, const std::string& path)
{
    switch (load) {
    case SetLoad::Loaded:
        return "The main window's folders, from " + path;
    case SetLoad::Missing:
        return "The main window has saved no folders yet (" + path + "): add folders or choose a set file.";
    case SetLoad::Failed:
        break;
    }
    return "The main window's folders could not be read whole from " + path + ": those read are shown.";
}

} // namespace

StickRules::StickRules(
    StickView& view, StickServices services, std::string sessionPath, bool withMedia, SeedSource seeds, PumpClock clock)
    : m_view(view)
    , m_services(services)
    , m_sessionPath(std::move(sessionPath))
    , m_withMedia(withMedia)
    , m_seeds(std::move(seeds))
    , m_clock(std::move(clock))
    , m_handOff(services.worker)
{ }

// The first drive found becomes the target, with the folder and profile remembered for it. The
// view is refreshed once, at the end, when the whole state is in place.
void StickRules::Form_Load()
{
    // The answer is kept, and ejectShown and ejectAdvice choose by it between the button and the
    // advice.
    m_ejectReachable = m_services.ejector.reachable();
    m_sourceText = loadSession();
    m_drives = m_services.drives.drives();
    if (!m_drives.empty()) {
        chooseTarget(m_drives.front());
        m_target = 0;
    }
    m_view.refresh(kEveryStickPart);
}

void StickRules::Form_Unload()
{
    // Asks a running preview or fill to stop, without waiting for it here.
    m_stop = true;
}

std::string StickRules::loadSession()
{
    DirectorySet session;
    // What was read is taken even when the load failed, and the text says so. LoadSet_Click is
    // stricter and keeps the old folders in that case.
    const SetLoad load = LoadSetFile(m_sessionPath, session.searchDirs, session.excludeDirs);
    m_set = std::move(session);
    return loadedText(load, m_sessionPath);
}

void StickRules::showSet(std::string sourceText)
{
    m_sourceText = std::move(sourceText);
    dropPlan(StickPart::Source);
}

void StickRules::SessionSet_Click()
{
    if (!canEdit()) {
        return;
    }
    showSet(loadSession());
}

void StickRules::LoadSet_Click()
{
    if (!canEdit()) {
        return;
    }
    const std::optional<std::string> path = m_view.askForSetFile();
    if (!path) {
        return;
    }
    // Read into a set of its own, so that the folders on show change only after a whole load.
    DirectorySet loaded;
    switch (LoadSetFile(*path, loaded.searchDirs, loaded.excludeDirs)) {
    case SetLoad::Missing:
        setNotice("There is no set file " + *path + ".");
        return;
    case SetLoad::Failed:
        // Half a set would fill the stick from the wrong folders.
        setNotice("The set file " + *path + " could not be read whole: the folders stay as they were.");
        return;
    case SetLoad::Loaded:
        break;
    }
    m_set = std::move(loaded);
    showSet("The set file " + *path);
}

void StickRules::addFolder(StringList& list, std::string_view title)
{
    if (!canEdit()) {
        return;
    }
    const std::optional<std::string> folder = m_view.askForFolder(title);
    // A cancelled dialog, an empty path or one that does not fit on one line leaves the list and
    // the plan alone. A folder already in the list is added again.
    if (folder && !folder->empty() && platform::FitsOnOneLine(*folder)) {
        list.push_back(*folder);
        showSet(kChosenHere);
    }
}

void StickRules::AddFolder_Click()
{
    addFolder(m_set.searchDirs, "Add a folder to search");
}

void StickRules::AddExclude_Click()
{
    addFolder(m_set.excludeDirs, "Add a folder to leave out");
}

void StickRules::removeFolder(StringList& list, int row)
{
    // A row of -1 or one past the end changes nothing, and the plan stays.
    if (canEdit() && row >= 0 && static_cast<std::size_t>(row) < list.size()) {
        list.erase(list.begin() + row);
        showSet(kChosenHere);
    }
}

void StickRules::RemoveFolder_Click(int row)
{
    removeFolder(m_set.searchDirs, row);
}

void StickRules::RemoveExclude_Click(int row)
{
    removeFolder(m_set.excludeDirs, row);
}

// The order here is the numbering m_target uses: the drives from 0, then the folder chosen by hand
// if there is one, then the entry that asks for a folder. With two drives and such a folder, the
// folder is row 2 and "Other folder..." is row 3.
std::vector<std::string> StickRules::targetChoices() const
{
    std::vector<std::string> choices;
    choices.reserve(m_drives.size() + 2);
    for (const StickDrive& drive : m_drives) {
        choices.push_back(driveCaption(drive));
    }
    if (m_otherFolder) {
        choices.push_back(driveCaption(*m_otherFolder));
    }
    choices.emplace_back(kOtherFolder);
    return choices;
}

std::string StickRules::targetPlaceholder() const
{
    return m_drives.empty() ? "No stick found: plug one in and press Refresh, or choose Other folder..."
                            : "Choose the stick to fill";
}

// Null when nothing is chosen. The pointer leads into m_drives or m_otherFolder, so it must not be
// kept across a change of either.
const StickDrive* StickRules::chosenDrive() const
{
    if (m_target < 0) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(m_target);
    if (index < m_drives.size()) {
        return &m_drives[index];
    }
    return index == m_drives.size() && m_otherFolder ? &*m_otherFolder : nullptr;
}

bool StickRules::chosenIsDrive() const
{
    return m_target >= 0 && static_cast<std::size_t>(m_target) < m_drives.size();
}

void StickRules::chooseTarget(const StickDrive& drive)
{
    // A root without a remembered folder gets "Music", whereas a missing or unknown profile key
    // leaves the present profile as it is. m_target is left to the caller.
    m_musicFolder = m_services.memory.musicFolder(drive.root).value_or(kDefaultMusicFolder);
    if (const std::optional<std::string> key = m_services.memory.profile(drive.root)) {
        m_profile = StickProfileFromKey(*key).value_or(m_profile);
    }
    m_targetText = spaceText(drive);
}

void StickRules::Target_Change(int index)
{
    if (!canEdit() || index < 0) {
        return;
    }
    // Counts the rows that name a target; an index beyond them is the entry that asks for a
    // folder.
    const std::size_t choices = m_drives.size() + (m_otherFolder ? 1 : 0);
    if (static_cast<std::size_t>(index) < choices) {
        // Set before chosenDrive is called, which reads it. The index is below `choices`, so the
        // pointer it returns is not null.
        m_target = index;
        chooseTarget(*chosenDrive());
        dropPlan(StickPart::Target | StickPart::Profile);
        return;
    }
    const std::optional<std::string> folder = m_view.askForFolder("Choose the folder to fill");
    // Without a folder the space is not asked for, so a Cancel gives no notice, while a folder
    // whose space cannot be found does.
    const std::optional<StickSpace> space = folder ? m_services.drives.spaceOf(*folder) : std::nullopt;
    if (folder && !space) {
        setNotice("Cannot find the free space of " + *folder + ".");
    }
    if (space) {
        // Takes the place of a folder chosen by hand earlier, so the list holds one such row at
        // most, directly after the drives.
        m_otherFolder = StickDrive{*folder, {}, space->freeBytes, space->totalBytes, {}};
        m_target = static_cast<int>(m_drives.size());
        chooseTarget(*m_otherFolder);
    }
    // A Cancel puts the list back on the target chosen before.
    dropPlan(StickPart::Target | StickPart::Profile);
}

void StickRules::RefreshDrives_Click()
{
    if (!canEdit()) {
        return;
    }
    // A copy, because the next line replaces the list that chosenDrive points into.
    const std::optional<StickDrive> before = chosenIsDrive() ? std::optional(*chosenDrive()) : std::nullopt;
    m_drives = m_services.drives.drives();
    if (before) {
        // A drive list that gives no identity is matched by the mount point.
        const auto same = std::ranges::find_if(m_drives, [&before](const StickDrive& drive) {
            return before->identity.empty() ? drive.root == before->root : drive.identity == before->identity;
        });
        if (same == m_drives.end()) {
            m_target = -1;
            setNotice("The stick " + (before->label.empty() ? before->root : before->label) + " is no longer there.");
        } else {
            // The same stick may have moved to another row. Its free space is shown anew, but the
            // music folder and profile stay as the user set them.
            m_target = static_cast<int>(same - m_drives.begin());
            m_targetText = spaceText(*same);
        }
    } else if (m_target >= 0) {
        // With two drives before and three now, the folder moves from row 2 to row 3.
        m_target = static_cast<int>(m_drives.size()); // the folder chosen by hand, after the drives
    }
    dropPlan(StickPart::Target);
}

void StickRules::MusicFolder_Change(const std::string& folder)
{
    if (!canEdit() || folder == m_musicFolder) {
        return;
    }
    // Kept as typed; request tests it when a preview or fill is asked for.
    m_musicFolder = folder;
    dropPlan(StickPart::Controls);
}

void StickRules::Profile_Change(StickProfile profile)
{
    if (!canEdit() || profile == m_profile) {
        return;
    }
    m_profile = profile;
    dropPlan(StickPart::Profile);
}

void StickRules::Custom_Change(const CustomChoices& custom)
{
    if (!canEdit()) {
        return;
    }
    m_custom = custom;
    // Going from MP3 at 320 kbps to Opus lowers the bitrate to 256. A format that converts nothing
    // leaves the number untouched.
    if (const std::optional<KbpsRange> range = KbpsRangeOf(custom.format)) {
        m_custom.kbps = std::clamp(custom.kbps, range->lowest, range->highest);
    }
    // The artist rules are cleared and not merely hidden, so they stay off when whole albums are
    // switched off again.
    if (!AvailableChoices(m_custom, m_withMedia).artistRules) {
        m_custom.spreadArtists = false;
        m_custom.maxPerArtist.reset();
    }
    dropPlan(StickPart::Profile);
}

std::string StickRules::profileNote() const
{
    return ProfileNote(m_profile, m_custom, m_withMedia);
}

void StickRules::Budget_Change(bool freeSpace, const std::string& megabytes)
{
    // An unchanged budget keeps the plan, as do the same profile and the same music folder above.
    if (!canEdit() || (freeSpace == m_budgetFree && megabytes == m_budgetText)) {
        return;
    }
    m_budgetFree = freeSpace;
    m_budgetText = megabytes;
    dropPlan(StickPart::Budget);
}

// Clears all that was derived from the choices, the offer to eject included, since that rests on
// m_filled. The seed is kept, so the next preview uses it again with the changed choices.
void StickRules::dropPlan(StickPart parts)
{
    // Other stages are left as they are: startPreview sets its own stage after this call.
    if (m_stage == StickStage::Planned || m_stage == StickStage::Ended) {
        m_stage = StickStage::Choosing;
    }
    m_plan.reset();
    m_planRows.clear();
    m_bar = {};
    m_barText.clear();
    m_progressText.clear();
    m_progressPermille = 0;
    m_summary.clear();
    m_filled.reset();
    m_view.refresh(parts | StickPart::Plan | StickPart::Progress | StickPart::Summary | StickPart::Controls);
}

void StickRules::setNotice(std::string notice)
{
    m_notice = std::move(notice);
    m_view.refresh(StickPart::Notice);
}

// Tests the choices in turn; the first that does not hold is told in the notice, and the result is
// empty. Preview and fill both come through here, so they get the same options apart from the dry
// run and the estimate.
std::optional<StickRequest> StickRules::request(bool preview)
{
    const StickDrive* const drive = chosenDrive();
    if (drive == nullptr) {
        setNotice("Choose the stick to fill.");
        return std::nullopt;
    }
    if (m_set.searchDirs.empty()) {
        setNotice("Add a folder to search, or choose a set file.");
        return std::nullopt;
    }
    if (!insideTheStick(m_musicFolder)) {
        setNotice("The music folder must be a folder on the stick, such as Music.");
        return std::nullopt;
    }
    std::optional<double> budget;
    if (!m_budgetFree) {
        // The comparisons below are negated on purpose: a NaN compares false with everything and
        // is refused as well. Zero and negative numbers are refused too.
        budget = ParseBudgetText(m_budgetText);
        // A budget's bytes must be held by the 64-bit counts of the run.
        if (!budget || !(*budget > 0) || !(*budget * kBytesPerMegabyte < kByteCountLimit)) {
            setNotice("The budget must be a number of megabytes, such as 512.");
            return std::nullopt;
        }
    }
    StickRequest request{
        ProfileOptions(m_profile, m_custom, m_withMedia), std::string(StickProfileKey(m_profile)), m_musicFolder};
    companion::PickOptions& options = request.options;
    options.searchDirs = m_set.searchDirs;
    options.excludeDirs = m_set.excludeDirs;
    options.copyTo = copyFolder(drive->root, m_musicFolder);
    options.budgetMegabytes = budget;
    // After a preview this is the seed of the plan on show, so the fill is asked for with the same
    // draw.
    options.seed = m_seed;
    options.dryRun = preview;
    // The plan at once: the fill's estimates instead of converting every file first.
    options.estimate = preview && options.transcode.has_value();
    return request;
}

void StickRules::Preview_Click()
{
    if (!canPreview()) {
        return;
    }
    // Drawn for the first preview and then kept, so a changed budget or profile is tried on the
    // same seed; DrawAgain_Click is what replaces it.
    if (!m_seed) {
        m_seed = m_seeds();
    }
    startPreview();
}

void StickRules::DrawAgain_Click()
{
    if (!canDrawAgain()) {
        return;
    }
    m_seed = m_seeds();
    startPreview();
}

void StickRules::startPreview()
{
    std::optional<StickRequest> preview = request(true);
    if (!preview) {
        return;
    }
    // Done after the request has passed, so a refused one leaves the plan on show. It also empties
    // the progress text, which is why that is set below.
    dropPlan(StickPart::Notice);
    m_notice.clear();
    // A cancel of an earlier job would otherwise stop this one at once.
    m_stop = false;
    m_stage = StickStage::Previewing;
    m_progressText = "Drawing a plan...";
    m_view.refresh(StickPart::Progress | StickPart::Notice | StickPart::Controls);
    // The job owns its copy of the request and does not read the choices. It does hold `this`, so
    // the rules must live until it has ended.
    m_services.worker.start(
        [this, preview = std::move(*preview)] { m_handOff.finished(m_services.runner.preview(preview, m_stop)); });
}

void StickRules::Fill_Click()
{
    if (!canFill()) {
        return;
    }
    std::optional<StickRequest> fill = request(false);
    if (!fill) {
        return;
    }
    m_notice.clear();
    // Gathered by pump during the fill and added to the summary at its end, so those of an earlier
    // fill must go first.
    m_warnings.clear();
    m_stop = false;
    m_stage = StickStage::Filling;
    m_copyStart.reset();
    m_progressText = "Starting...";
    m_progressPermille = 0;
    m_view.refresh(StickPart::Progress | StickPart::Notice | StickPart::Controls);
    // m_handOff is also the fill's observer: progress and warnings take the same way back as the
    // result.
    m_services.worker.start(
        [this, fill = std::move(*fill)] { m_handOff.finished(m_services.runner.fill(fill, m_handOff, m_stop)); });
}

void StickRules::Cancel_Click()
{
    if (!canCancel()) {
        return;
    }
    // The job sees the flag on its own thread. The stage stays at Stopping until its result
    // reaches pump, as the job may still be at work.
    m_stop = true;
    m_stage = StickStage::Stopping;
    m_progressText = "Stopping...";
    m_view.refresh(StickPart::Progress | StickPart::Controls);
}

void StickRules::pump()
{
    // One batch can hold warnings, progress and a result. They are handled in that order, so the
    // result has the last word on the stage and the texts.
    StickHandOff::Batch batch = m_handOff.take();
    for (const StickFailure& warning : batch.warnings) {
        // Each warning is kept for the summary, while the notice shows the latest.
        m_warnings.push_back("Warning: " + FailureText(warning));
        setNotice(m_warnings.back());
    }
    if (batch.progress && (m_stage == StickStage::Filling || m_stage == StickStage::Stopping)) {
        const StickProgress& progress = *batch.progress;
        // The pace is measured from the first copying progress seen, not from the start of the
        // fill. If that came at 5 MB and 25 MB are done ten seconds later, the pace is 20 MB in
        // ten seconds.
        if (progress.stage == StickProgress::Stage::Copying && !m_copyStart) {
            m_copyStart = CopyStart{m_clock(), progress.doneBytes};
        }
        std::optional<CopyPace> pace;
        // A count below the starting one gives no pace, as the unsigned subtraction would wrap.
        if (m_copyStart && progress.doneBytes >= m_copyStart->doneBytes) {
            pace = CopyPace{progress.doneBytes - m_copyStart->doneBytes, m_clock() - m_copyStart->time};
        }
        // While stopping, the text "Stopping..." stays, though the bar still moves.
        if (m_stage == StickStage::Filling) {
            m_progressText = ProgressText(progress, pace);
        }
        m_progressPermille = ProgressPermille(progress);
        m_view.refresh(StickPart::Progress);
    }
    if (batch.result) {
        std::visit(
            [this](auto& result) {
                using Result = std::decay_t<decltype(result)>;
                if constexpr (std::is_same_v<Result, StickPreviewResult>) {
                    previewEnded(std::move(result));
                } else if constexpr (std::is_same_v<Result, StickFillResult>) {
                    fillEnded(std::move(result));
                } else {
                    // The last alternative of the variant lands here without a test of its own, so
                    // a new kind of result needs its branch above.
                    ejectEnded(result);
                }
            },
            *batch.result);
    }
}

void StickRules::previewEnded(StickPreviewResult result)
{
    // A cancel that comes after the job has finished still counts: the plan is thrown away. A
    // failure is reported first all the same.
    const bool cancelled = m_stop.load();
    m_stage = StickStage::Choosing;
    m_progressText.clear();
    if (auto* failure = std::get_if<StickFailure>(&result)) {
        m_notice = "The preview failed: " + FailureText(*failure);
    } else if (cancelled || std::holds_alternative<StickStopped>(result)) {
        m_notice = "The preview was cancelled.";
    } else if (std::get<StickPlan>(result).rows.empty()) {
        m_notice = "The plan holds no file: nothing would be copied.";
    } else {
        // The one way to the Planned stage: a plan with at least one file. The other endings leave
        // the stage at Choosing and the reason in the notice.
        m_plan = std::move(std::get<StickPlan>(result));
        // The plan's own seed is taken over, so that Fill_Click asks for the plan shown here.
        m_seed = m_plan->seed;
        m_planRows = PlanRowsText(m_plan->rows);
        m_seedText = "Seed " + std::to_string(m_plan->seed);
        const StickDrive* const drive = chosenDrive();
        // The free space comes from the plan and not from the drive list. Without a chosen drive
        // it serves as the total too, and the bar shows nothing there already.
        m_bar = SpaceBarOf(drive != nullptr ? drive->totalBytes : m_plan->freeBytes, m_plan->freeBytes, m_plan->bytes);
        m_barText = SpaceBarText(m_bar);
        m_progressText = CountText(m_plan->rows.size(), "file", "files") + ", " + SizeText(m_plan->bytes)
            + " would land on the stick"
            + (m_budgetFree ? std::string(".") : ", within a budget of " + SizeText(m_plan->budgetBytes) + ".");
        m_stage = StickStage::Planned;
    }
    m_view.refresh(StickPart::Plan | StickPart::Progress | StickPart::Notice | StickPart::Controls);
}

void StickRules::fillEnded(StickFillResult result)
{
    m_stage = StickStage::Ended;
    const StickDrive* const drive = chosenDrive();
    // A copy, so that the eject still knows its stick whatever happens to the drive list.
    m_filled = drive != nullptr ? std::optional(*drive) : std::nullopt;
    m_filledIsDrive = chosenIsDrive();
    if (const auto* failure = std::get_if<StickFailure>(&result)) {
        m_notice = "The fill did not finish: " + FailureText(*failure);
        m_summary = {m_notice};
        m_progressText = "The fill failed.";
    } else {
        const auto& outcome = std::get<StickOutcome>(result);
        m_summary = SummaryLines(outcome);
        m_progressText = outcome.stopped ? "Cancelled." : "Done.";
        // A stopped fill leaves the bar where the copying ended.
        if (!outcome.stopped) {
            m_progressPermille = 1000;
        }
        // The entry itself is updated and not the copy in m_filled, so the list's caption shows
        // the space left after the fill.
        StickDrive* const target = chosenIsDrive() ? &m_drives[static_cast<std::size_t>(m_target)]
                                                   : (m_otherFolder ? &*m_otherFolder : nullptr);
        if (target != nullptr) {
            target->freeBytes = outcome.freeBytes;
            m_targetText = spaceText(*target);
        }
    }
    m_summary.insert(m_summary.end(), m_warnings.begin(), m_warnings.end());
    m_view.refresh(
        StickPart::Target | StickPart::Progress | StickPart::Summary | StickPart::Notice | StickPart::Controls);
}

bool StickRules::ejectShown() const
{
    // The button stays in view while the eject runs. A folder chosen by hand gets none, as it is
    // not a drive from the list.
    return (m_stage == StickStage::Ended || m_stage == StickStage::Ejecting) && m_filled && m_filledIsDrive
        && m_ejectReachable;
}

std::string StickRules::ejectAdvice() const
{
    // Speaks where ejectShown has no button to offer: after a fill of a drive that cannot be
    // ejected from here.
    if (m_stage != StickStage::Ended || !m_filled || !m_filledIsDrive || m_ejectReachable) {
        return {};
    }
    return "This computer cannot eject the stick from here: unmount it from the file manager before you take it out.";
}

void StickRules::Eject_Click()
{
    if (!canEject()) {
        return;
    }
    m_stage = StickStage::Ejecting;
    m_progressText = "Ejecting the stick...";
    m_view.refresh(StickPart::Progress | StickPart::Controls);
    // The root is copied into the job, which therefore does not touch m_filled from the other
    // thread. It is not given m_stop, so an eject is not cancelled that way.
    m_services.worker.start(
        [this, root = m_filled->root] { m_handOff.finished(StickEjectResult{m_services.ejector.eject(root)}); });
}

void StickRules::ejectEnded(const StickEjectResult& result)
{
    m_stage = StickStage::Ended;
    m_progressText.clear();
    // Refers into m_filled, so the reset below must come after its last use.
    const std::string& root = m_filled->root;
    // After a refusal m_filled is kept, so the eject can be tried again.
    if (result.reason) {
        m_notice = "The stick " + root + " could not be ejected: " + *result.reason;
    } else {
        m_notice = "The stick " + (m_filled->label.empty() ? root : m_filled->label) + " can be taken out now.";
        // The summary stays; the stick is gone from the list, and there is nothing left to eject.
        m_drives = m_services.drives.drives();
        // The rows have been listed anew, and the old number could name another stick.
        m_target = -1;
        m_filled.reset();
    }
    m_view.refresh(
        StickPart::Target | StickPart::Progress | StickPart::Summary | StickPart::Notice | StickPart::Controls);
}

} // namespace vantoli
