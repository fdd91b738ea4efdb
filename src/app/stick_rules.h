#pragma once

#include "app/stick_hand_off.h"
#include "app/stick_plan_view.h"
#include "app/stick_profiles.h"
#include "app/stick_run.h"
#include "app/stick_services.h"
#include "app/walk_pump.h"
#include "sets/directory_set.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli
{

// The parts of the stick window that a change of the rules asks the front end to show again.
enum class StickPart : unsigned
{
    Source = 1U << 0U,
    Target = 1U << 1U,
    Profile = 1U << 2U,
    Budget = 1U << 3U,
    Plan = 1U << 4U,
    Progress = 1U << 5U,
    Summary = 1U << 6U,
    Notice = 1U << 7U,
    Controls = 1U << 8U, // which controls are enabled and shown
};
constexpr StickPart operator|(StickPart a, StickPart b)
{
    return static_cast<StickPart>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(StickPart parts, StickPart part)
{
    return (static_cast<unsigned>(parts) & static_cast<unsigned>(part)) != 0;
}
inline constexpr StickPart kEveryStickPart = static_cast<StickPart>((1U << 9U) - 1U);

// What only the front end can give the stick window's rules.
class StickView
{
public:
    virtual ~StickView() = default;
    // Shows the parts again from the rules' accessors.
    virtual void refresh(StickPart parts) = 0;
    // The chosen file or folder as bytes; nothing on Cancel.
    virtual std::optional<std::string> askForSetFile() = 0;
    virtual std::optional<std::string> askForFolder(std::string_view title) = 0;
};

// Where the window is in its work.
enum class StickStage
{
    Choosing, // no plan yet, or the choices changed since the last one
    Previewing,
    Planned,
    Filling,
    Stopping, // Cancel was pressed; the run ends at its next check
    Ended, // a fill ended, done or cancelled: its summary is shown
    Ejecting, // after a fill: the stick is being unmounted and powered off
};

// The services the rules go through, each replaced in tests.
struct StickServices
{
    DriveSource& drives;
    StickMemory& memory;
    Ejector& ejector;
    StickRunner& runner;
    StickWorker& worker;
};

// The stick window's rules, whatever toolkit draws it: the source, the target, the profile, the
// budget, the plan, the fill and its end. Single-threaded: the runs go to the worker, and what they
// hand over arrives through `pump`, which the front end calls on the window's thread.
class StickRules
{
public:
    using SeedSource = std::function<std::uint64_t()>;

    // `sessionPath`: the main window's session file, read and never written. `withMedia`: whether
    // this build converts and reads tags.
    StickRules(StickView& view, StickServices services, std::string sessionPath, bool withMedia, SeedSource seeds,
        PumpClock clock = std::chrono::steady_clock::now);
    StickRules(const StickRules&) = delete;
    StickRules& operator=(const StickRules&) = delete;

    // The window opens: the main window's set, the drives, whether sticks can be ejected here.
    void Form_Load();
    // The window closes: a run under way is stopped.
    void Form_Unload();

    // Source.
    const DirectorySet& directorySet() const { return m_set; }
    const std::string& sourceText() const { return m_sourceText; }
    void SessionSet_Click();
    void LoadSet_Click();
    void AddFolder_Click();
    void AddExclude_Click();
    void RemoveFolder_Click(int row);
    void RemoveExclude_Click(int row);

    // Target: the drives, then the folder chosen by hand if there is one, then "Other folder...".
    std::vector<std::string> targetChoices() const;
    int targetIndex() const { return m_target; } // -1: none chosen
    // What the list says while no target is chosen.
    std::string targetPlaceholder() const;
    void Target_Change(int index);
    void RefreshDrives_Click();
    const std::string& targetText() const { return m_targetText; }
    const std::string& musicFolder() const { return m_musicFolder; }
    void MusicFolder_Change(const std::string& folder);

    // Profile.
    StickProfile profile() const { return m_profile; }
    void Profile_Change(StickProfile profile);
    const CustomChoices& custom() const { return m_custom; }
    void Custom_Change(const CustomChoices& custom);
    std::string profileNote() const;
    bool customShown() const { return m_profile == StickProfile::Custom; }
    // Converting and the artist rules need the media libraries.
    bool mediaChoicesEnabled() const { return m_withMedia; }

    // Budget: the stick's free space, or megabytes typed.
    bool budgetIsFreeSpace() const { return m_budgetFree; }
    const std::string& budgetMegabytes() const { return m_budgetText; }
    void Budget_Change(bool freeSpace, const std::string& megabytes);

    // Preview and fill.
    void Preview_Click();
    void DrawAgain_Click();
    void Fill_Click();
    void Cancel_Click();
    // What the worker handed over, applied on the window's thread.
    void pump();

    StickStage stage() const { return m_stage; }
    bool canEdit() const
    {
        return m_stage == StickStage::Choosing || m_stage == StickStage::Planned || m_stage == StickStage::Ended;
    }
    bool canPreview() const { return canEdit(); }
    bool canDrawAgain() const { return m_stage == StickStage::Planned; }
    bool canFill() const { return m_stage == StickStage::Planned; }
    bool canCancel() const { return m_stage == StickStage::Previewing || m_stage == StickStage::Filling; }

    const std::vector<PlanRowText>& planRows() const { return m_planRows; }
    const std::string& seedText() const { return m_seedText; }
    const SpaceBar& spaceBar() const { return m_bar; }
    const std::string& spaceBarText() const { return m_barText; }
    const std::string& progressText() const { return m_progressText; }
    int progressPermille() const { return m_progressPermille; }
    // The progress bar has something to show from the start of a fill to the next choice.
    bool progressShown() const
    {
        return m_stage == StickStage::Filling || m_stage == StickStage::Stopping || m_stage == StickStage::Ended
            || m_stage == StickStage::Ejecting;
    }
    const std::vector<std::string>& summaryLines() const { return m_summary; }

    // The end: Eject, or the advice to unmount from the file manager where ejecting cannot be reached.
    bool ejectShown() const;
    bool canEject() const { return m_stage == StickStage::Ended && ejectShown(); }
    std::string ejectAdvice() const;
    void Eject_Click();

    // The latest message: a failure with its reason, a choice refused, an eject's result.
    const std::string& notice() const { return m_notice; }

private:
    const StickDrive* chosenDrive() const;
    bool chosenIsDrive() const;
    void showSet(std::string sourceText);
    // The main window's set, in place of the one shown; what the source line says of it.
    std::string loadSession();
    void addFolder(StringList& list, std::string_view title);
    void removeFolder(StringList& list, int row);
    void chooseTarget(const StickDrive& drive);
    void dropPlan(StickPart parts);
    void setNotice(std::string notice);
    std::optional<StickRequest> request(bool preview);
    void startPreview();
    void previewEnded(StickPreviewResult result);
    void fillEnded(StickFillResult result);
    void ejectEnded(const StickEjectResult& result);

    StickView& m_view;
    StickServices m_services;
    const std::string m_sessionPath;
    const bool m_withMedia;
    SeedSource m_seeds;
    PumpClock m_clock;
    StickHandOff m_handOff;
    std::atomic<bool> m_stop = false;

    DirectorySet m_set;
    std::string m_sourceText;

    std::vector<StickDrive> m_drives;
    std::optional<StickDrive> m_otherFolder;
    int m_target = -1;
    std::string m_targetText;
    std::string m_musicFolder = "Music";

    StickProfile m_profile = StickProfile::CarStereo;
    CustomChoices m_custom;
    bool m_budgetFree = true;
    std::string m_budgetText;

    StickStage m_stage = StickStage::Choosing;
    bool m_ejectReachable = false;
    std::optional<std::uint64_t> m_seed;
    std::optional<StickPlan> m_plan;
    std::vector<PlanRowText> m_planRows;
    std::string m_seedText;
    SpaceBar m_bar;
    std::string m_barText;
    // When copying was first seen, and the bytes done by then: the pace counts from there.
    struct CopyStart
    {
        std::chrono::steady_clock::time_point time;
        std::uint64_t doneBytes = 0;
    };
    std::optional<CopyStart> m_copyStart;
    std::string m_progressText;
    int m_progressPermille = 0;
    std::vector<std::string> m_warnings;
    std::vector<std::string> m_summary;
    std::optional<StickDrive> m_filled; // the target the last fill ended on
    bool m_filledIsDrive = false; // rather than a folder chosen by hand
    std::string m_notice;
};

} // namespace vantoli
