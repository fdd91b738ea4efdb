#pragma once

#include "app/front_end.h"
#include "app/list_box_model.h"
#include "app/walk_pump.h"
#include "generation/random_pick.h"
#include "platform/dir_listing.h"
#include "platform/random_source.h"
#include "sets/directory_set.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantoli
{

// The main window's rules, whatever toolkit draws it: the directory set and its editing, the session,
// the pick run as the user meets it, the spinner and the list-name rule. Each front end binds its
// controls' events to these handlers and shows what they hand it through `FrontEnd`.
class Form1Rules
{
public:
    // Makes the lister of one run from its exclude list; tests choose the threads.
    using ListerFactory = std::function<std::unique_ptr<platform::DirLister>(const StringList& excludeDirs)>;

    // `sessionPath` is fixed when the program starts, whatever folder a dialog leaves current later;
    // `clock` paces the spinner's repaints during a walk.
    Form1Rules(FrontEnd& frontEnd, std::string sessionPath, std::unique_ptr<platform::RandomSource> random,
        ListerFactory makeLister, PumpClock clock = std::chrono::steady_clock::now);
    Form1Rules(FrontEnd& frontEnd, std::string sessionPath);

    DirectorySet directorySet() const { return {m_searchDirList.items(), m_excludeDirList.items()}; }
    const ListBoxModel& searchDirList() const { return m_searchDirList; }
    const ListBoxModel& excludeDirList() const { return m_excludeDirList; }
    const StringList& playlist() const { return m_playlist; }
    bool walking() const { return m_walking; }
    const std::string& sessionPath() const { return m_sessionPath; }

    // The session: loaded when the window opens, saved when it closes and when the desktop session
    // ends (a logout may never deliver the close). Failures are ignored.
    void Form_Load();
    void Form_Unload();
    void SessionEnding();

    // The row the user selected in SearchDirList or ExcludeDirList, as its list box reports it (-1:
    // none). The front end shows the rows and the selection the rules hand it.
    void selectSearchDir(int row);
    void selectExcludeDir(int row);

    // Set editing. An entry is added when it is a directory path that fits on one line; Remove takes
    // out the selected row, if any.
    void AddDir_Click(const std::string& highlighted);
    void AddExcludeDir_Click(const std::string& highlighted);
    void RemoveDir_Click();
    void RemoveExcludeDir_Click();
    void ClearSet_Click();
    void LoadSet_Click();
    void SaveSet_Click();

    // One run at a time; a press during a walk is ignored. The path of the playlist file written, if
    // one was: not when the window was closed during the walk, nor when the write failed.
    std::optional<std::string> PickEm_Click();

    // The list-name rule when the focus leaves the list name: the text to put in its place, after the
    // message where the name is refused; nothing when the name stands.
    std::optional<std::string> ListName_LostFocus(const std::string& name);

private:
    void showSet();
    void setLists(StringList searchDirs, StringList excludeDirs);
    // Load Set's or Save Set's dialog, offering the file chosen last; the file chosen now, kept for
    // the next one, or nothing on Cancel.
    std::optional<std::string> askForSetFile(SetFileDialog::Kind kind);
    std::optional<std::string> RandomPick();

    FrontEnd& m_frontEnd;
    const std::string m_sessionPath;
    std::unique_ptr<platform::RandomSource> m_random;
    ListerFactory m_makeLister;
    PumpClock m_clock;

    ListBoxModel m_searchDirList;
    ListBoxModel m_excludeDirList;
    StringList m_playlist;
    std::string m_dialogFileName;
    int m_statusStep = 0; // the spinner's next caption, carried over from run to run
    bool m_walking = false;
    bool m_closing = false;
};

// The session file's full path: "session.vtl" in the directory the program was started in.
std::string SessionPathAtStart();

} // namespace vantoli
