#pragma once

#include "platform/dir_listing.h"
#include "platform/string_list.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli::agreement
{

// What a window shows after a step: its texts in UTF-8, its paths as the platform writes them.
struct WindowState
{
    StringList browserRows; // Dir2's rows as shown: the open directory's ancestors, then its subdirectories
    int browserCurrent = -1; // its highlighted row
    StringList searchDirs;
    StringList excludeDirs;
    int selectedSearchDir = -1;
    int selectedExcludeDir = -1;
    StringList playlist;
    std::string total;
    std::string listName;
    std::string budget;
    std::string caption; // Pick 'Em's
};

// One front end's window driven through its own controls as a user would: clicks, double clicks,
// keys and typing, with the dialogs and the message box answered by the window's test hooks.
class Player
{
public:
    virtual ~Player() = default;

    // A fresh window in the working directory, whose pick draws from `pickSeed`; false when it did not open.
    virtual bool openWindow(std::uint64_t pickSeed) = 0;
    // Closes it as its close box does, which saves the session.
    virtual void closeWindow() = 0;

    // A click, or a double click, on a row of Dir2, SearchDirList or ExcludeDirList that exists.
    virtual void clickRow(std::string_view list, int row) = 0;
    virtual void doubleClickRow(std::string_view list, int row) = 0;
    // A click on such a row, then the key of a letter.
    virtual void typeOnRow(std::string_view list, int row) = 0;
    // A click on the named button.
    virtual void click(std::string_view button) = 0;
    // Into ListName: the focus, its text selected, then `text` typed over it (nothing typed erases it).
    virtual void typeListName(std::string_view text) = 0;
    // Tab on the control that has the focus.
    virtual void pressTab() = 0;
    // One of Combo1's choices, as its drop-down list chooses it.
    virtual void chooseBudget(int choice) = 0;
    // How the next Load Set or Save Set dialog is answered: a path, or Cancel.
    void answerNextDialog(std::optional<std::string> path);

    virtual WindowState state() = 0;
    // The messages shown since the last call, each "title|text".
    StringList takeMessages();
    // The file of the playlist named `listName` on the Desktop the window writes to.
    virtual std::string playlistFile(std::string_view listName) = 0;

    // A file's bytes as UTF-8 text, nothing when it cannot be read.
    virtual std::optional<std::string> readText(const std::string& path) = 0;
    virtual void removeFile(const std::string& path) = 0;

protected:
    // For the window's test hooks: a message box it showed, and the answer to the dialog it opens,
    // which answers that one only (nothing is Cancel).
    void noteMessage(std::string_view title, std::string_view text);
    std::optional<std::string> takeDialogAnswer();

private:
    StringList m_messages;
    std::optional<std::string> m_answer;
};

// The paths of a script and a transcript: "<lib>" the fixture tree, "<own>" the front end's own folder
// in it (its working directory, set files and home), "/" between names; relative entries as they are.
class PathMap
{
public:
    PathMap(std::string lib, std::string own, char separator);

    std::string native(std::string_view scriptPath) const;
    std::string script(std::string_view nativePath) const;
    char separator() const { return m_separator; }

private:
    std::string m_lib;
    std::string m_own;
    char m_separator;
};

// Runs the script read from `scriptPath` through `player`, writing what the window showed after each
// step to `transcriptPath`, one JSON object a line. The exit status of the driver: 0 when every step
// could be done.
int PlayScript(Player& player, const PathMap& paths, const std::string& scriptPath, const std::string& transcriptPath);

// The lister of a pick run with every listing in the order of its names' bytes. The file systems give
// their own orders (ext4 hashes names, wine sorts them without regard to case), and the same draws
// from pools in different orders would pick different files.
std::unique_ptr<platform::DirLister> MakeNameOrderLister(std::unique_ptr<platform::DirLister> lister);

} // namespace vantoli::agreement
