#pragma once

#include "expected_layout.h"
#include "platform/string_list.h"
#include "support/temp_tree.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli::win32::testing
{

// Lets every waiting message run, as the program's message loop would.
void Pump();
// Pumps until `done` holds or `limit` has passed; whether it holds.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Runs `action` at the next pass of the message loop: inside a walk's event pump or a modal loop.
void Later(std::function<void()> action);

// A key pressed and let go on the control with the focus, through the message queue, so that it
// becomes a character where it types one; with Shift held when asked.
void PressKey(WORD virtualKey, bool shift = false);
// A key pressed and let go with Alt held, as the system keys it to the control with the focus.
void PressAltKey(WORD virtualKey);
// The same key put in the queue only, for the loop that runs (a dialog's own) to read.
void PostKey(WORD virtualKey);

// The middle of a row of a list box, in its client area, scrolled into view first.
LPARAM RowPoint(HWND list, int row);
// A click on a row of a list box, as the mouse gives it: it selects the row and tells the window.
void ClickRow(HWND list, int row);
// The selected row of a list box, -1 for none.
int SelectedRow(HWND list);

std::wstring Text(HWND window);
std::wstring ClassOf(HWND window);
// A control's place in its parent's client area.
PixelRect PlaceOf(HWND control);
// The rows of a list box or of a combo box's list, as they are shown and as bytes in the ANSI code page.
std::vector<std::wstring> ShownRows(HWND control);
StringList Rows(HWND control);
// The font a control draws with.
LOGFONTW FontOf(HWND control);
// The room a control's text takes on one line in the control's font.
SIZE TextExtentOf(HWND control);

// Records every text a window is given (WM_SETTEXT), from now until it goes.
class TextRecorder
{
public:
    explicit TextRecorder(HWND window);
    ~TextRecorder();
    TextRecorder(const TextRecorder&) = delete;
    TextRecorder& operator=(const TextRecorder&) = delete;

    const std::vector<std::wstring>& texts() const { return m_texts; }

private:
    static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    HWND m_window;
    std::vector<std::wstring> m_texts;
};

// Whether the Shell gives a visible window a button on the task bar, by its rule: an unowned window
// gets one unless it is a tool window; one marked as an application window always does.
bool HasTaskBarButton(HWND window);

// The visible dialog box (a message box, a common dialog) that `owner` owns, or null.
HWND DialogOf(HWND owner);

// The registry's Desktop folder, where the window writes its playlists.
std::string DesktopFolder();

// A test's surroundings: a temporary tree whose "work" folder is the working directory, and a list
// name of its own so that test programs running side by side never share a playlist on the Desktop,
// which is removed afterwards.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    const vantoli::testing::TempTree& tree() const { return m_tree; }
    std::string work(std::string_view relative = {}) const;
    const std::string& listName() const { return m_listName; }
    std::string playlistFile(std::string_view listName) const;
    std::string playlistFile() const { return playlistFile(m_listName); }
    // Music under work/music, several levels deep so that a walk passes the event pump many times,
    // with a name outside ASCII; the files' full paths, sorted.
    StringList makeMusic() const;

private:
    vantoli::testing::TempTree m_tree;
    std::string m_oldDirectory;
    std::string m_listName;
};

} // namespace vantoli::win32::testing
