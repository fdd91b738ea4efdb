#include "app/form1_rules.h"
#include "app/control_tables.h"
#include "app/messages.h"
#include "generation/budget.h"
#include "generation/file_lengths.h"
#include "generation/list_name.h"
#include "generation/playlist_file.h"
#include "generation/walk_lister.h"
#include "platform/file_info.h"
#include "platform/full_path.h"
#include "platform/path_rules.h"
#include "sets/set_file.h"

namespace vantoli
{

namespace
{

constexpr char kSessionFile[] = "session.vtl";

void addEntry(StringList& list, const std::string& dir)
{
    // A set file holds one entry a line.
    if (!dir.empty() && platform::FitsOnOneLine(dir)) {
        list.push_back(dir);
    }
}

void removeRow(StringList& list, int row)
{
    if (row >= 0 && static_cast<std::size_t>(row) < list.size()) {
        list.erase(list.begin() + row);
    }
}

} // namespace

std::string SessionPathAtStart()
{
    return platform::FullPath(kSessionFile);
}

Form1Rules::Form1Rules(FrontEnd& frontEnd, std::string sessionPath, std::unique_ptr<platform::RandomSource> random,
    ListerFactory makeLister, PumpClock clock)
    : m_frontEnd(frontEnd)
    , m_sessionPath(std::move(sessionPath))
    , m_random(std::move(random))
    , m_makeLister(std::move(makeLister))
    , m_clock(std::move(clock))
{ }

Form1Rules::Form1Rules(FrontEnd& frontEnd, std::string sessionPath)
    : Form1Rules(frontEnd, std::move(sessionPath), std::make_unique<platform::SeededRandom>(platform::FreshSeed()),
        [](const StringList& excludeDirs) { return MakeWalkLister(excludeDirs); })
{ }

void Form1Rules::showSet()
{
    m_frontEnd.showDirectorySet(m_set);
}

void Form1Rules::Form_Load()
{
    LoadSetFile(m_sessionPath, m_set.searchDirs, m_set.excludeDirs);
    showSet();
}

void Form1Rules::Form_Unload()
{
    SaveSetFile(m_sessionPath, m_set.searchDirs, m_set.excludeDirs);
    m_closing = true; // a walk under way ends at its next pass of the event pump
}

void Form1Rules::SessionEnding()
{
    SaveSetFile(m_sessionPath, m_set.searchDirs, m_set.excludeDirs);
}

void Form1Rules::AddDir_Click(const std::string& highlighted)
{
    addEntry(m_set.searchDirs, highlighted);
    showSet();
}

void Form1Rules::AddExcludeDir_Click(const std::string& highlighted)
{
    addEntry(m_set.excludeDirs, highlighted);
    showSet();
}

void Form1Rules::RemoveDir_Click(int selectedRow)
{
    removeRow(m_set.searchDirs, selectedRow);
    showSet();
}

void Form1Rules::RemoveExcludeDir_Click(int selectedRow)
{
    removeRow(m_set.excludeDirs, selectedRow);
    showSet();
}

void Form1Rules::ClearSet_Click()
{
    m_set = {};
    showSet();
}

std::optional<std::string> Form1Rules::askForSetFile(SetFileDialog::Kind kind)
{
    std::optional<std::string> path = m_frontEnd.askForSetFile({kind, m_dialogFileName});
    if (path) {
        m_dialogFileName = *path;
    }
    return path;
}

void Form1Rules::LoadSet_Click()
{
    const std::optional<std::string> path = askForSetFile(SetFileDialog::Kind::Open);
    if (!path) {
        return;
    }
    // A file that is not there leaves the lists as they were; one that opens empties them first.
    DirectorySet loaded = m_set;
    if (LoadSetFile(*path, loaded.searchDirs, loaded.excludeDirs) != SetLoad::Missing) {
        m_set = std::move(loaded);
        showSet();
    }
}

void Form1Rules::SaveSet_Click()
{
    const std::optional<std::string> path = askForSetFile(SetFileDialog::Kind::Save);
    if (!path) {
        return;
    }
    SaveSetFile(*path, m_set.searchDirs, m_set.excludeDirs);
}

std::optional<std::string> Form1Rules::PickEm_Click()
{
    if (m_walking) {
        return std::nullopt;
    }
    m_playlist.clear();
    m_frontEnd.showPlaylist(m_playlist);
    return RandomPick();
}

std::optional<std::string> Form1Rules::RandomPick()
{
    PickRun run = NewPickRun(m_set.searchDirs, m_set.excludeDirs);
    PickHooks hooks;
    hooks.walkOver = [this] { m_frontEnd.showPickEmCaption(kPickEmCaption); };
    hooks.budgetMegabytes = [this] { return ParseBudgetText(m_frontEnd.budgetText()); };
    ReadAheadSizer readableLength(run.pool, platform::ReadableFileLength);
    hooks.sizeOf = std::ref(readableLength);

    m_walking = true;
    bool finished = false;
    {
        const std::unique_ptr<platform::DirLister> lister = m_makeLister(run.excludeDirs);
        WalkPump pump(m_frontEnd, m_statusStep, m_clock, m_closing);
        finished = vantoli::RandomPick(run, pump, hooks, *m_random, *lister);
    }
    m_walking = false;
    if (!finished) {
        return std::nullopt;
    }
    m_playlist = std::move(run.playlist);
    m_frontEnd.showPlaylist(m_playlist);
    m_frontEnd.showTotal(std::to_string(run.total));
    const std::string listName = m_frontEnd.listNameText();
    if (!WritePlayList(m_playlist, listName)) {
        return std::nullopt;
    }
    return PlaylistPath(DesktopFolder(), listName);
}

std::optional<std::string> Form1Rules::ListName_LostFocus(const std::string& name)
{
    const ListNameVerdict verdict = CheckListName(name);
    if (verdict == ListNameVerdict::RefuseAndReset) {
        m_frontEnd.showMessage(kInvalidListNameTitle, kInvalidListNamePrompt);
    }
    if (verdict == ListNameVerdict::Keep) {
        return std::nullopt;
    }
    return std::string(kDefaultListName);
}

} // namespace vantoli
