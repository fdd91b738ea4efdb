/*
 * Keeps the search and exclude lists and the playlist, and turns window events into changes to
 * them. Add, Remove and Clear change a list and then hand both to the front end through showSet();
 * a set read from a file goes through setLists(). PickEm_Click() admits one run at a time and
 * leaves the work to RandomPick(), whose pump shares m_statusStep and m_closing with this object.
 * The session path is read on load and written on unload and at the end of the session.
 */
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

// An empty path, or one that does not fit on one line, is dropped without a message. A line break
// inside a path would turn one entry into several when the set is read back.
void addEntry(ListBoxModel& list, const std::string& dir)
{
    // A set file holds one entry a line.
    if (!dir.empty() && platform::FitsOnOneLine(dir)) {
        list.add(dir);
    }
}

} // namespace

// The name is relative, so this has to run before anything changes the working directory.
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
    m_frontEnd.showDirectoryLists(m_searchDirList, m_excludeDirList);
}

// A set read from a file fills both lists anew, with no row selected, as clearing a list box does.
void Form1Rules::setLists(StringList searchDirs, StringList excludeDirs)
{
    m_searchDirList.assign(std::move(searchDirs));
    m_excludeDirList.assign(std::move(excludeDirs));
    showSet();
}

void Form1Rules::Form_Load()
{
    StringList searchDirs;
    StringList excludeDirs;
    // The result is not checked: both lists start empty, so a missing session file simply gives an
    // empty set.
    LoadSetFile(m_sessionPath, searchDirs, excludeDirs);
    setLists(std::move(searchDirs), std::move(excludeDirs));
}

void Form1Rules::Form_Unload()
{
    SaveSetFile(m_sessionPath, m_searchDirList.items(), m_excludeDirList.items());
    m_closing = true; // a walk under way ends at its next pass of the event pump
}

// Unlike Form_Unload(), this leaves m_closing alone, so saving here does not end a walk under way.
void Form1Rules::SessionEnding()
{
    SaveSetFile(m_sessionPath, m_searchDirList.items(), m_excludeDirList.items());
}

void Form1Rules::selectSearchDir(int row)
{
    m_searchDirList.select(row);
}

void Form1Rules::selectExcludeDir(int row)
{
    m_excludeDirList.select(row);
}

void Form1Rules::AddDir_Click(const std::string& highlighted)
{
    addEntry(m_searchDirList, highlighted);
    showSet();
}

void Form1Rules::AddExcludeDir_Click(const std::string& highlighted)
{
    addEntry(m_excludeDirList, highlighted);
    showSet();
}

void Form1Rules::RemoveDir_Click()
{
    m_searchDirList.removeSelected();
    showSet();
}

void Form1Rules::RemoveExcludeDir_Click()
{
    m_excludeDirList.removeSelected();
    showSet();
}

void Form1Rules::ClearSet_Click()
{
    m_searchDirList.clear();
    m_excludeDirList.clear();
    showSet();
}

std::optional<std::string> Form1Rules::askForSetFile(SetFileDialog::Kind kind)
{
    std::optional<std::string> path = m_frontEnd.askForSetFile({kind, m_dialogFileName});
    if (path) {
        // Load Set and Save Set share this name, and it is kept even if the file then fails to
        // load. Cancel keeps the earlier one.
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
    StringList searchDirs = m_searchDirList.items();
    StringList excludeDirs = m_excludeDirList.items();
    // Any result but Missing is accepted, so a file that could be read only in part still replaces
    // both lists.
    if (LoadSetFile(*path, searchDirs, excludeDirs) != SetLoad::Missing) {
        setLists(std::move(searchDirs), std::move(excludeDirs));
    }
}

void Form1Rules::SaveSet_Click()
{
    const std::optional<std::string> path = askForSetFile(SetFileDialog::Kind::Save);
    if (!path) {
        return;
    }
    SaveSetFile(*path, m_searchDirList.items(), m_excludeDirList.items());
}

std::optional<std::string> Form1Rules::PickEm_Click()
{
    // The walk runs the event pump, so another click can arrive before the first call has
    // returned.
    if (m_walking) {
        return std::nullopt;
    }
    // Emptied before the walk, so a run that is broken off leaves an empty playlist rather than
    // the previous one.
    m_playlist.clear();
    m_frontEnd.showPlaylist(m_playlist);
    return RandomPick();
}

std::optional<std::string> Form1Rules::RandomPick()
{
    PickRun run = NewPickRun(m_searchDirList.items(), m_excludeDirList.items());
    PickHooks hooks;
    hooks.walkOver = [this] { m_frontEnd.showPickEmCaption(kPickEmCaption); };
    // The budget text is read when the run asks for it, not when the button is pressed.
    hooks.budgetMegabytes = [this] { return ParseBudgetText(m_frontEnd.budgetText()); };
    ReadAheadSizer readableLength(run.pool, platform::ReadableFileLength);
    // std::ref hands over the sizer itself instead of a copy, so the hooks must not be used after
    // this function returns.
    hooks.sizeOf = std::ref(readableLength);

    m_walking = true;
    bool finished = false;
    {
        // The block ends the pump first and then the lister, both before m_walking is cleared and
        // another run can start.
        const std::unique_ptr<platform::DirLister> lister = m_makeLister(run.excludeDirs);
        WalkPump pump(m_frontEnd, m_statusStep, m_clock, m_closing);
        finished = vantoli::RandomPick(run, pump, hooks, *m_random, *lister);
    }
    m_walking = false;
    // An unfinished run returns before its results reach the front end.
    if (!finished) {
        return std::nullopt;
    }
    m_playlist = std::move(run.playlist);
    m_frontEnd.showPlaylist(m_playlist);
    m_frontEnd.showTotal(std::to_string(run.total));
    // Read once, so that the file written and the path returned use the same name even if the text
    // box changes.
    const std::string listName = m_frontEnd.listNameText();
    // When the write fails, the playlist and total stay on show; only the path is withheld.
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
    // Only Keep leaves the name alone. RefuseAndReset has shown its message by now, and any other
    // verdict puts the default name back silently.
    if (verdict == ListNameVerdict::Keep) {
        return std::nullopt;
    }
    return std::string(kDefaultListName);
}

} // namespace vantoli
