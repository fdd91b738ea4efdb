/*
 * Drives real windows from the test's own thread and reads back what they show. Input is sent or
 * posted as window messages, and pumping lets the windows react before a test looks at them.
 * Deferred actions wait in a queue shared by the whole program, and a hidden window runs one for
 * each message it gets, so they also run inside loops the test does not control. The readers ask
 * the controls by message for text, rows, fonts and places. The fixture moves the process into a
 * temporary folder and back out again.
 */
#include "win32_driver.h"
#include "platform/random_source.h"
#include "platform/reg_access.h"
#include "wide_text.h"
#include "window_class.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <deque>

namespace vantoli::win32::testing
{

namespace
{

constexpr UINT kRunLater = WM_APP + 7;

std::deque<std::function<void()>>& laterActions()
{
    static std::deque<std::function<void()>> actions;
    return actions;
}

// One message runs one action. The action leaves the queue before it is called, because it may
// pump messages itself and bring the next kRunLater in here while it still runs.
LRESULT CALLBACK laterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunLater && !laterActions().empty()) {
        std::function<void()> action = std::move(laterActions().front());
        laterActions().pop_front();
        action();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Made on first use and kept for the program's life. A message posted to a window is dispatched by
// whichever loop its thread is running, a dialog's modal loop included; a message posted to the
// thread alone would be lost there.
HWND laterWindow()
{
    static const HWND window = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = laterProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VantoliTestLater";
        RegisterClassW(&windowClass);
        return CreateWindowExW(
            0, L"VantoliTestLater", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    }();
    return window;
}

// Builds the lParam of a key message: repeat count 1 in the low word, the scan code from bit 16,
// and for a release bits 30 and 31 (was down, now going up). Scan code 0x10 gives 0x00100001 for
// the press and 0xC0100001 for the release.
LPARAM keyParameter(WORD virtualKey, bool release)
{
    const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    LPARAM parameter = 1 | static_cast<LPARAM>(scanCode << 16);
    if (release) {
        parameter |= static_cast<LPARAM>(3U << 30);
    }
    return parameter;
}

} // namespace

void Pump()
{
    PumpWaitingMessages();
}

// The condition is tested before the clock, so one that already holds gives true even with a limit
// of zero.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Wakes on a message or after 10 ms, so that a condition which changes without a message
        // is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpWaitingMessages();
    }
    return true;
}

void Later(std::function<void()> action)
{
    // Queued before the message is posted, so the message finds its action; several actions run in
    // the order they were given.
    laterActions().push_back(std::move(action));
    PostMessageW(laterWindow(), kRunLater, 0, 0);
}

void PostKey(WORD virtualKey)
{
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, virtualKey, keyParameter(virtualKey, false));
    PostMessageW(focus, WM_KEYUP, virtualKey, keyParameter(virtualKey, true));
}

void PressKey(WORD virtualKey, bool shift)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE oldShift = keys[VK_SHIFT];
    // The high bit, 0x80, marks a key as down. Shift is set or cleared in the thread's key table
    // because turning a key into a character reads that table, not the message.
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    PostKey(virtualKey);
    // The posted keys are translated here, so Shift may be put back only afterwards. The table is
    // then read afresh, which keeps what the pumping changed for other keys.
    Pump();
    GetKeyboardState(keys);
    keys[VK_SHIFT] = oldShift;
    SetKeyboardState(keys);
}

void PressAltKey(WORD virtualKey)
{
    // Bit 29 of lParam tells the window that Alt is down.
    constexpr LPARAM kAltHeld = LPARAM{1} << 29;
    HWND focus = GetFocus();
    PostMessageW(focus, WM_SYSKEYDOWN, virtualKey, keyParameter(virtualKey, false) | kAltHeld);
    PostMessageW(focus, WM_SYSKEYUP, virtualKey, keyParameter(virtualKey, true) | kAltHeld);
    Pump();
}

LPARAM RowPoint(HWND list, int row)
{
    RECT item{};
    RECT client{};
    GetClientRect(list, &client);
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    // A row even partly out of view is scrolled to the top, then measured again because it has
    // moved. A row from 32 to 48 gives y = 40.
    if (item.top < client.top || item.bottom > client.bottom) {
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    return MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2);
}

void ClickRow(HWND list, int row)
{
    const LPARAM point = RowPoint(list, row);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(list, WM_LBUTTONUP, 0, point);
    Pump();
}

int SelectedRow(HWND list)
{
    const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : static_cast<int>(row);
}

std::wstring Text(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The reported length can exceed the real one, so the text is cut to what was copied, which
    // also drops the terminator.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

PixelRect PlaceOf(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    // The rectangle is mapped as two points, its corners, from the screen to the parent's client
    // area.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::vector<std::wstring> ShownRows(HWND control)
{
    const bool combo = ClassOf(control) == L"ComboBox";
    const auto count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    std::vector<std::wstring> rows;
    // An error count is -1 and would become a huge unsigned number; the test for count > 0 keeps
    // the loop from starting.
    for (WPARAM row = 0; count > 0 && row < static_cast<WPARAM>(count); ++row) {
        const auto length = SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, row, 0);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        rows.push_back(text);
    }
    return rows;
}

StringList Rows(HWND control)
{
    StringList rows;
    for (const std::wstring& row : ShownRows(control)) {
        rows.push_back(Narrow(row));
    }
    return rows;
}

LOGFONTW FontOf(HWND control)
{
    LOGFONTW font{};
    auto* handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // A control that was given no font answers null and yields a LOGFONTW of zeros.
    if (handle != nullptr) {
        GetObjectW(handle, sizeof font, &font);
    }
    return font;
}

SIZE TextExtentOf(HWND control)
{
    const std::wstring text = Text(control);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent;
}

bool HasTaskBarButton(HWND window)
{
    const auto extendedStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    // Tested first, because this style outweighs both an owner and the tool window style.
    if ((extendedStyle & WS_EX_APPWINDOW) != 0) {
        return true;
    }
    return GetWindow(window, GW_OWNER) == nullptr && (extendedStyle & WS_EX_TOOLWINDOW) == 0;
}

TextRecorder::TextRecorder(HWND window)
    : m_window(window)
{
    // The window keeps this object's address, so the recorder must stay where it is. Procedure and
    // id 0 identify the subclass: a second recorder on the same window would take over the first
    // one's entry.
    SetWindowSubclass(m_window, proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

TextRecorder::~TextRecorder()
{
    if (IsWindow(m_window)) {
        RemoveWindowSubclass(m_window, proc, 0);
    }
}

LRESULT CALLBACK TextRecorder::proc(
    HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR recorder)
{
    if (message == WM_SETTEXT) {
        reinterpret_cast<TextRecorder*>(recorder)->m_texts.emplace_back(reinterpret_cast<const wchar_t*>(lParam));
    } else if (message == WM_NCDESTROY) {
        // The subclass comes off with the window's last message, which is still passed on below.
        RemoveWindowSubclass(window, proc, id);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

HWND DialogOf(HWND owner)
{
    struct Search
    {
        HWND owner;
        HWND found;
    } search{owner, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND candidate, LPARAM parameter) {
            auto* s = reinterpret_cast<Search*>(parameter);
            // #32770 is the system's class for dialog boxes. The first match ends the enumeration.
            if (ClassOf(candidate) == L"#32770" && IsWindowVisible(candidate)
                && GetWindow(candidate, GW_OWNER) == s->owner) {
                s->found = candidate;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string DesktopFolder()
{
    return RegAccess::ReadRegValue(RegAccess::CurrentUserKey(), RegAccess::kShellFoldersKey, RegAccess::kDesktopValue);
}

WindowFixture::WindowFixture()
{
    // "w32-" and at most 12 hex digits, as the mask keeps 48 bits: 16 characters and a terminator,
    // well within 32.
    char name[32];
    std::snprintf(
        name, sizeof name, "w32-%012llx", static_cast<unsigned long long>(platform::FreshSeed() & 0xFFFFFFFFFFFFULL));
    m_listName = name;
    char old[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, old);
    m_oldDirectory = old;
    SetCurrentDirectoryA(m_tree.dir("work").c_str());
}

WindowFixture::~WindowFixture()
{
    // Members are destroyed after this body, so the process has left the tree's folder before
    // m_tree goes.
    SetCurrentDirectoryA(m_oldDirectory.c_str());
    DeleteFileA(playlistFile().c_str());
}

std::string WindowFixture::work(std::string_view relative) const
{
    return relative.empty() ? m_tree.path("work") : m_tree.path("work/" + std::string(relative));
}

std::string WindowFixture::playlistFile(std::string_view listName) const
{
    return DesktopFolder() + "\\" + std::string(listName) + ".m3u";
}

StringList WindowFixture::makeMusic() const
{
    // The extensions differ in case on purpose of the list, while cover.jpg and the empty folders
    // below are made but not returned.
    StringList files = {
        m_tree.file("work/music/a.mp3", 1000), m_tree.file("work/music/Rock/b.MP3", 2000),
        m_tree.file("work/music/Rock/70s/c.mp3", 3000), m_tree.file("work/music/Rock/80s/d.Mp3", 4000),
        m_tree.file("work/music/Jazz/e.mp3", 5000), m_tree.file("work/music/Jazz/Bebop/Live/f.mp3", 6000),
        m_tree.file("work/music/Pop/caf\xc3\xa9.mp3", 7000), // a letter of the ANSI code page outside ASCII
    };
    m_tree.file("work/music/cover.jpg", 100);
    m_tree.dir("work/music/Empty/Deeper");
    // Sorted by byte value, so capitals come first: Jazz/Bebop/Live/f.mp3 precedes Jazz/e.mp3, and
    // a.mp3 is last.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace vantoli::win32::testing
