/*
 * Reads a tab-separated script line by line, turns each line into actions on a Player and writes a
 * record of what the window then shows. PathMap makes native paths of the script's placeholders
 * before an action and placeholders of native paths in the record, so transcripts made in
 * different folders and on different platforms can be compared. Browser holds the directory the
 * script expects to be open and checks the shown rows against it, both to find a row to click and
 * to report the state. Steps act on the window of the latest "case" step, so a script has to begin
 * with one.
 */
#include "player.h"
#include "generation/list_name.h"
#include "platform/directory_list.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace vantoli::agreement
{

namespace
{

class NameOrderLister : public platform::DirLister
{
public:
    explicit NameOrderLister(std::unique_ptr<platform::DirLister> lister)
        : m_lister(std::move(lister))
    { }

    bool List(const std::string& prefix, std::string_view pattern, platform::DirListing& out) override
    {
        if (!m_lister->List(prefix, pattern, out)) {
            return false;
        }
        // The listing's vectors hold numbers that out.name() turns into names, so sorting moves
        // the numbers and leaves the stored names where they are.
        const auto byName = [&out](std::uint32_t a, std::uint32_t b) { return out.name(a) < out.name(b); };
        std::sort(out.subdirs.begin(), out.subdirs.end(), byName);
        std::sort(out.files.begin(), out.files.end(), byName);
        return true;
    }

    void SkipBelow(const std::string& prefix) override { m_lister->SkipBelow(prefix); }

private:
    std::unique_ptr<platform::DirLister> m_lister;
};

constexpr std::string_view kLib = "<lib>";
constexpr std::string_view kOwn = "<own>";

// Keeps empty fields: "a", two tabs and "b" give "a", "" and "b". An empty line gives one empty
// field, so the result has at least one element and the caller may read step[0] unchecked.
StringList splitTabs(const std::string& line)
{
    StringList fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

std::string json(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Six characters and the terminator need seven bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string jsonArray(const StringList& list)
{
    std::string array = "[";
    for (const std::string& item : list) {
        // The array holds more than its opening bracket once an item has been added, which is when
        // a comma is due.
        array += (array.size() > 1 ? "," : "") + json(item);
    }
    return array + "]";
}

std::string jsonOrNull(const std::optional<std::string>& text)
{
    return text ? json(*text) : "null";
}

// A file of paths, one a line ending in CR LF (a playlist, a set file), with each line mapped.
std::optional<std::string> scriptLines(const PathMap& paths, const std::optional<std::string>& text)
{
    if (!text) {
        return std::nullopt;
    }
    // A last line without CR LF is mapped and gets none, so the record still shows how the file
    // ended. Text that ends in CR LF leaves start at the size and adds no empty line; an empty
    // file gives an empty text, distinct from the null of an unreadable one.
    std::string mapped;
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t end = text->find("\r\n", start);
        const std::string line = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        mapped += paths.script(line);
        if (end == std::string::npos) {
            break;
        }
        mapped += "\r\n";
        start = end + 2;
    }
    return mapped;
}

StringList scriptPaths(const PathMap& paths, const StringList& list)
{
    StringList mapped;
    for (const std::string& path : list) {
        mapped.push_back(paths.script(path));
    }
    return mapped;
}

// A path without a separator is returned whole, and one that ends in a separator gives an empty
// name. That is why showsOpenDir compares the root's row with the full path instead.
std::string lastName(const std::string& path, char separator)
{
    const std::size_t at = path.find_last_of(separator);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The browser as its rows show it, read against the directory it should have open: the ancestors'
// rows must show that directory's chain from the root down.
class Browser
{
public:
    // Keeps a reference to `paths`, which must outlive the browser.
    Browser(const PathMap& paths, std::string openDir)
        : m_paths(paths)
        , m_openDir(std::move(openDir))
    { }

    void reset(std::string openDir) { m_openDir = std::move(openDir); }

    // The open directory, "?" when the rows show another one.
    std::string openDir(const WindowState& shown) const { return showsOpenDir(shown) ? m_openDir : "?"; }
    // When the rows do not match the expected chain, no row can be told to be an ancestor, so all
    // of them are returned and the transcript shows what was really there.
    StringList subdirs(const WindowState& shown) const
    {
        const std::size_t ancestors = showsOpenDir(shown) ? chain().size() : 0;
        return StringList(shown.browserRows.begin() + static_cast<std::ptrdiff_t>(ancestors), shown.browserRows.end());
    }
    std::string highlighted(const WindowState& shown) const
    {
        const StringList ancestors = chain();
        if (!showsOpenDir(shown) || shown.browserCurrent < 0) {
            return {};
        }
        const auto row = static_cast<std::size_t>(shown.browserCurrent);
        // Ancestor rows show just a name, but the chain has their full paths at the same indexes.
        // Rows below them are subdirectories and are joined to the open directory.
        if (row < ancestors.size()) {
            return ancestors[row];
        }
        return row < shown.browserRows.size() ? join(shown.browserRows[row]) : std::string();
    }

    // The row of `entry`: an ancestor, the open directory or one of its subdirectories; -1 for none.
    int rowOf(const WindowState& shown, const std::string& entry) const
    {
        const StringList ancestors = chain();
        const auto ancestor = std::find(ancestors.begin(), ancestors.end(), entry);
        if (ancestor != ancestors.end()) {
            return static_cast<int>(ancestor - ancestors.begin());
        }
        const StringList names = subdirs(shown);
        const auto name = std::find(names.begin(), names.end(), lastName(entry, m_paths.separator()));
        // Comparing the joined path rules out a namesake elsewhere: with /a/b open and a row "c",
        // the entry /x/c has the right last name but joins to /a/b/c, so the result is -1.
        if (!showsOpenDir(shown) || name == names.end() || join(*name) != entry) {
            return -1;
        }
        return static_cast<int>(ancestors.size() + static_cast<std::size_t>(name - names.begin()));
    }

    // Opens rows from the open directory to `target`, with double clicks or a letter's key: up to
    // the deepest directory both share, then down by name. Where it is already, it opens its own
    // directory again.
    bool browseTo(Player& player, const std::string& target, bool byKey)
    {
        const StringList from = chain();
        const StringList to = platform::AncestorChain(target);
        std::size_t shared = 0;
        while (shared < from.size() && shared < to.size() && from[shared] == to[shared]) {
            ++shared;
        }
        // Without a common root, as between two drives, no row leads to the target, and nothing is
        // clicked.
        if (shared == 0) {
            return false;
        }
        // Going up takes one opening, of the deepest shared directory. From /a/b to /a/c the
        // chains share / and /a, so /a is opened here and /a/c below. From /a/b to /a/b/c all of
        // the old chain is shared and this step is skipped. When the target is the open directory
        // or an ancestor of it, this is the sole opening.
        if (shared < from.size() || shared == to.size()) {
            if (!open(player, from[shared - 1], byKey)) {
                return false;
            }
        }
        // One level at a time, since a directory gets a row only after its parent has been opened;
        // each successful open moves m_openDir down for the next lookup.
        for (std::size_t i = shared; i < to.size(); ++i) {
            if (!open(player, to[i], byKey)) {
                return false;
            }
        }
        return true;
    }

private:
    StringList chain() const { return platform::AncestorChain(m_openDir); }
    std::string join(const std::string& name) const
    {
        // A root such as / already ends in the separator, and adding another would give //a, which
        // equals no entry looked up. m_openDir must not be empty here.
        return m_openDir.back() == m_paths.separator() ? m_openDir + name : m_openDir + m_paths.separator() + name;
    }
    // With a chain of /, /a and /a/b, the first three rows have to read /, a and b. Further rows
    // are taken as subdirectories and are not checked.
    bool showsOpenDir(const WindowState& shown) const
    {
        const StringList ancestors = chain();
        if (shown.browserRows.size() < ancestors.size()) {
            return false;
        }
        for (std::size_t i = 0; i < ancestors.size(); ++i) {
            if (shown.browserRows[i] != (i == 0 ? ancestors[i] : lastName(ancestors[i], m_paths.separator()))) {
                return false;
            }
        }
        return true;
    }
    bool open(Player& player, const std::string& dir, bool byKey)
    {
        const int row = rowOf(player.state(), dir);
        if (row < 0) {
            return false;
        }
        if (byKey) {
            player.typeOnRow("Dir2", row);
        } else {
            player.doubleClickRow("Dir2", row);
        }
        // This is the expectation, set without asking the window. If the window did not follow,
        // the next showsOpenDir fails, and the record shows "?" as the directory.
        m_openDir = dir;
        return true;
    }

    const PathMap& m_paths;
    std::string m_openDir;
};

// What the window shows after a step, as fields of its record.
std::string shownState(const PathMap& paths, const Browser& browser, const WindowState& shown)
{
    // The text starts with a comma because it continues an object already begun. Subdirectories
    // are bare names and need no mapping, unlike the full paths around them.
    std::ostringstream fields;
    fields << ",\"dir\":" << json(paths.script(browser.openDir(shown)))
           << ",\"subdirs\":" << jsonArray(browser.subdirs(shown))
           << ",\"highlighted\":" << json(paths.script(browser.highlighted(shown)))
           << ",\"search\":" << jsonArray(scriptPaths(paths, shown.searchDirs))
           << ",\"exclude\":" << jsonArray(scriptPaths(paths, shown.excludeDirs)) << ",\"selected\":["
           << shown.selectedSearchDir << "," << shown.selectedExcludeDir << "]"
           << ",\"list1\":" << jsonArray(scriptPaths(paths, shown.playlist)) << ",\"total\":" << json(shown.total)
           << ",\"listName\":" << json(shown.listName) << ",\"budget\":" << json(shown.budget)
           << ",\"caption\":" << json(shown.caption);
    return fields.str();
}

} // namespace

void Player::answerNextDialog(std::optional<std::string> path)
{
    m_answer = std::move(path);
}

StringList Player::takeMessages()
{
    // Emptying the list as it is read keeps a message from appearing again in the next step's
    // record.
    return std::exchange(m_messages, {});
}

void Player::noteMessage(std::string_view title, std::string_view text)
{
    m_messages.push_back(std::string(title) + "|" + std::string(text));
}

std::optional<std::string> Player::takeDialogAnswer()
{
    return std::exchange(m_answer, std::nullopt);
}

PathMap::PathMap(std::string lib, std::string own, char separator)
    : m_lib(std::move(lib))
    , m_own(std::move(own))
    , m_separator(separator)
{ }

// A placeholder counts at the start only. With the own folder V:\w, "<own>/work" becomes
// V:\w\work; a path without a placeholder just has its separators changed.
std::string PathMap::native(std::string_view scriptPath) const
{
    std::string path;
    if (scriptPath.starts_with(kLib)) {
        path = m_lib;
        scriptPath.remove_prefix(kLib.size());
    } else if (scriptPath.starts_with(kOwn)) {
        path = m_own;
        scriptPath.remove_prefix(kOwn.size());
    }
    for (const char c : scriptPath) {
        path += c == '/' ? m_separator : c;
    }
    return path;
}

std::string PathMap::script(std::string_view nativePath) const
{
    const auto under = [nativePath, this](const std::string& root) {
        // The character after the root must be a separator, or the path must end there: the root
        // /fix/qt covers /fix/qt/a but not /fix/qt2/a.
        return nativePath.starts_with(root)
            && (nativePath.size() == root.size() || nativePath[root.size()] == m_separator);
    };
    std::string path;
    // The own folder lies inside the fixture tree, so it has to be tried first; otherwise its
    // files would come out under "<lib>" with the folder's name in them, and the front ends'
    // transcripts would differ.
    if (under(m_own)) {
        path = kOwn;
        nativePath.remove_prefix(m_own.size());
    } else if (under(m_lib)) {
        path = kLib;
        nativePath.remove_prefix(m_lib.size());
    }
    for (const char c : nativePath) {
        path += c == m_separator ? '/' : c;
    }
    return path;
}

int PlayScript(Player& player, const PathMap& paths, const std::string& scriptPath, const std::string& transcriptPath)
{
    // Binary mode stops Windows from translating line ends, so transcripts have the same line
    // endings on both platforms.
    std::ifstream script(scriptPath, std::ios::binary);
    std::ofstream transcript(transcriptPath, std::ios::binary);
    if (!script || !transcript) {
        std::fprintf(stderr, "cannot read %s or write %s\n", scriptPath.c_str(), transcriptPath.c_str());
        return 2;
    }
    // A second copy of the dialog's answer: the player's own is used up when the dialog opens, but
    // SaveSet still needs the path afterwards to read the file.
    std::optional<std::string> answer;
    std::string line;
    int caseNumber = -1;
    Browser browser(paths, paths.native("<own>/work"));
    while (std::getline(script, line)) {
        const StringList step = splitTabs(line);
        const std::string& verb = step[0];
        const std::string argument = step.size() > 1 ? step[1] : std::string();
        std::ostringstream record;
        bool done = true;
        if (verb == "case") {
            ++caseNumber;
            browser.reset(paths.native("<own>/work")); // a new window opens at the working directory
            if (!player.openWindow(std::stoull(argument))) {
                std::fprintf(stderr, "case %d: the window did not open\n", caseNumber);
                return 1;
            }
        } else if (verb == "browse") {
            done = browser.browseTo(player, paths.native(argument), step.size() > 2 && step[2] == "key");
        } else if (verb == "highlight") {
            const int row = browser.rowOf(player.state(), paths.native(argument));
            done = row >= 0;
            if (done) {
                player.clickRow("Dir2", row);
            }
        } else if (verb == "select") {
            // at() throws when the row field is missing, and stoi when it is not a number. A row
            // past the end of the list is not clicked and is recorded as not done.
            const int row = std::stoi(step.at(2));
            const WindowState shown = player.state();
            done = row < static_cast<int>((argument == "SearchDirList" ? shown.searchDirs : shown.excludeDirs).size());
            if (done) {
                player.clickRow(argument, row);
            }
        } else if (verb == "listname") {
            player.typeListName(argument);
        } else if (verb == "tab") {
            player.pressTab();
        } else if (verb == "budget") {
            player.chooseBudget(std::stoi(argument));
        } else if (verb == "answer") {
            // "-" stands for Cancel.
            answer = argument == "-" ? std::nullopt : std::optional<std::string>(paths.native(argument));
            player.answerNextDialog(answer);
        } else if (verb == "click" && argument == "PickEm") {
            // The name may be refused by this very click, which leaves the preset in its place.
            player.removeFile(player.playlistFile(player.state().listName));
            player.removeFile(player.playlistFile(kDefaultListName));
            player.click(argument);
            // The name is read again because the click can change it. With the files of both
            // possible names removed beforehand, a file found now was written by this click, and
            // null means that none was.
            record << ",\"playlist\":"
                   << jsonOrNull(scriptLines(paths, player.readText(player.playlistFile(player.state().listName))));
        } else if (verb == "click" && argument == "SaveSet") {
            // Removing an older file first makes "saved" show what this click wrote; after a
            // Cancel there is no path, and null is recorded.
            if (answer) {
                player.removeFile(*answer);
            }
            player.click(argument);
            record << ",\"saved\":" << jsonOrNull(answer ? scriptLines(paths, player.readText(*answer)) : std::nullopt);
            answer.reset();
        } else if (verb == "click") {
            player.click(argument);
            if (argument == "LoadSet") {
                // The load has used the answer up. If it were kept, a later SaveSet without an
                // answer of its own would delete the set file just loaded.
                answer.reset();
            }
        } else if (verb == "end") {
            // The session file is written on closing, so it can be read only after this call.
            player.closeWindow();
            record << ",\"session\":"
                   << jsonOrNull(scriptLines(paths, player.readText(paths.native("<own>/work/session.vtl"))));
        } else {
            std::fprintf(stderr, "unknown step: %s\n", line.c_str());
            return 2;
        }
        transcript << "{\"case\":" << caseNumber << ",\"step\":" << json(line)
                   << ",\"done\":" << (done ? "true" : "false");
        // After "end" there is no window left to read.
        if (verb != "end") {
            transcript << shownState(paths, browser, player.state());
        }
        transcript << ",\"messages\":" << jsonArray(player.takeMessages()) << record.str() << "}\n";
    }
    // The status reflects the writing of the transcript. A step that could not be done has
    // "done":false in its record and does not change the status.
    return transcript.good() ? 0 : 2;
}

std::unique_ptr<platform::DirLister> MakeNameOrderLister(std::unique_ptr<platform::DirLister> lister)
{
    return std::make_unique<NameOrderLister>(std::move(lister));
}

} // namespace vantoli::agreement
