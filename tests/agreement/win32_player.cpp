// Plays an agreement script through the Win32 window under wine, driving its controls through their
// messages. Usage: agreement_win32_player SCRIPT TRANSCRIPT LIB OWN
// LIB is the fixture tree (a drive's root, "V:"), OWN this front end's folder in it; the working
// directory is OWN\work, and the playlists go to the registry's Desktop.
#include "dialogs.h"
#include "form1_window.h"
#include "generation/walk_lister.h"
#include "platform/random_source.h"
#include "platform/wide_text.h"
#include "player.h"
#include "support/temp_tree.h"
#include "wide_text.h"
#include "win32_driver.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <utility>

namespace vantoli::agreement
{
namespace
{

using platform::WideFromAnsi;
using win32::Narrow;
using win32::testing::Pump;
using win32::testing::RowPoint;
using win32::testing::Rows;
using win32::testing::SelectedRow;
using win32::testing::Text;

// Drives the window from its own thread: sent messages are handled before the call returns, while
// posted ones wait for Pump. Steps that may leave messages queued therefore end with Pump, so that
// state() reads a settled window.
class Win32Player : public Player
{
public:
    // As in the Qt player, both callbacks capture `this` and are set before a window exists, so
    // they serve every window this player opens.
    Win32Player()
    {
        win32::SetMessageBoxAnswerer([this](HWND, const std::wstring& title, const std::wstring& text, UINT) {
            noteMessage(Narrow(title), Narrow(text));
        });
        win32::SetFileDialogAnswerer([this](OPENFILENAMEW& request, SetFileDialog::Kind) {
            const std::optional<std::string> answer = takeDialogAnswer();
            // Returning false stands for Cancel and leaves the request's buffer untouched.
            if (!answer) {
                return false;
            }
            const std::wstring name = WideFromAnsi(*answer);
            name.copy(request.lpstrFile, name.size());
            request.lpstrFile[name.size()] = L'\0';
            return true;
        });
    }
    // Closing comes first, while the answerers can still note a message the window shows. Clearing
    // them afterwards leaves no callback pointing at a destroyed player.
    ~Win32Player() override
    {
        closeWindow();
        win32::SetMessageBoxAnswerer(nullptr);
        win32::SetFileDialogAnswerer(nullptr);
    }
    // Copying is ruled out because the callbacks hold this object's address.
    Win32Player(const Win32Player&) = delete;
    Win32Player& operator=(const Win32Player&) = delete;

    bool openWindow(std::uint64_t pickSeed) override
    {
        win32::Form1Window::Setup setup;
        setup.sessionPath = SessionPathAtStart();
        // The seed and the name-ordered lister match the Qt player's, so equal scripts draw from
        // equally ordered pools.
        setup.random = std::make_unique<platform::SeededRandom>(pickSeed);
        setup.makeLister
            = [](const StringList& excludeDirs) { return MakeNameOrderLister(MakeWalkLister(excludeDirs)); };
        m_window = std::make_unique<win32::Form1Window>(std::move(setup));
        // The object can exist without a window when creation failed. It stays in m_window, and
        // closeWindow copes with that by checking the handle.
        if (m_window->hwnd() == nullptr) {
            return false;
        }
        m_window->show();
        Pump();
        return true;
    }

    // The close box's command ends in WM_CLOSE.
    void closeWindow() override
    {
        // SendMessageW returns only after WM_CLOSE has been handled, and Pump then clears what
        // that left queued. The object is released last, so it is still there while its window
        // handles these messages.
        if (m_window && m_window->hwnd() != nullptr) {
            SendMessageW(m_window->hwnd(), WM_CLOSE, 0, 0);
            Pump();
        }
        m_window.reset();
    }

    void clickRow(std::string_view list, int row) override { win32::testing::ClickRow(control(list), row); }

    void doubleClickRow(std::string_view list, int row) override
    {
        HWND box = control(list);
        // The point is worked out once, so both clicks land on the same spot. The messages follow
        // the order Windows itself uses: the second press arrives as WM_LBUTTONDBLCLK in place of
        // another WM_LBUTTONDOWN.
        const LPARAM point = RowPoint(box, row);
        SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(box, WM_LBUTTONUP, 0, point);
        SendMessageW(box, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
        SendMessageW(box, WM_LBUTTONUP, 0, point);
        Pump();
    }

    void typeOnRow(std::string_view list, int row) override
    {
        clickRow(list, row);
        // PressKey is given no control, so the click just before decides which list gets the key.
        // The virtual-key code of a letter is its capital, so 'J' is the J key.
        win32::testing::PressKey('J');
    }

    void click(std::string_view button) override
    {
        // BM_CLICK makes the button notify its parent as a mouse click would, and the call returns
        // after the parent's handler has run.
        SendMessageW(control(button), BM_CLICK, 0, 0);
        Pump();
    }

    void typeListName(std::string_view text) override
    {
        HWND listName = control("ListName");
        // A click just inside the field's corner gives it the focus, as a user's click would.
        SendMessageW(listName, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        SendMessageW(listName, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        // The range 0 to -1 selects the whole text, so the Backspace that follows erases it even
        // when `text` is empty.
        SendMessageW(listName, EM_SETSEL, 0, -1);
        // Characters are posted, so they pass through the message loop in order as typed ones do:
        // "ab" queues Backspace, a, b. Nothing reaches the field until Pump runs.
        PostMessageW(listName, WM_CHAR, VK_BACK, 1);
        for (const wchar_t c : win32::Widen(text)) {
            PostMessageW(listName, WM_CHAR, c, 1);
        }
        Pump();
    }

    void pressTab() override { win32::testing::PressKey(VK_TAB); }

    void chooseBudget(int choice) override
    {
        // Choices count from 0, as they do in the Qt player, so one script number selects the same
        // position in both windows.
        SendMessageW(control("Combo1"), CB_SETCURSEL, static_cast<WPARAM>(choice), 0);
        Pump();
    }

    WindowState state() override
    {
        WindowState shown;
        shown.browserRows = Rows(control("Dir2"));
        // A list box has its selection where the Qt browser has its current row; both fill the
        // same field.
        shown.browserCurrent = SelectedRow(control("Dir2"));
        shown.searchDirs = Rows(control("SearchDirList"));
        shown.excludeDirs = Rows(control("ExcludeDirList"));
        shown.selectedSearchDir = SelectedRow(control("SearchDirList"));
        shown.selectedExcludeDir = SelectedRow(control("ExcludeDirList"));
        shown.playlist = Rows(control("List1"));
        shown.total = Narrow(Text(control("finalSize")));
        shown.listName = Narrow(Text(control("ListName")));
        shown.budget = Narrow(Text(control("Combo1")));
        shown.caption = Narrow(Text(control("PickEm")));
        return shown;
    }

    std::string playlistFile(std::string_view listName) override
    {
        return win32::testing::DesktopFolder() + "\\" + std::string(listName) + ".m3u";
    }

    // The files are in the ANSI code page, as the core's calls write them.
    std::optional<std::string> readText(const std::string& path) override
    {
        const std::optional<std::string> bytes = vantoli::testing::ReadBytes(path);
        // A file that cannot be read stays nullopt, so it is not mistaken for an empty one.
        return bytes ? std::optional<std::string>(Narrow(WideFromAnsi(*bytes))) : std::nullopt;
    }

    // DeleteFileA takes the path's ANSI bytes as they are. Its result is ignored, so a missing
    // file is not a failure.
    void removeFile(const std::string& path) override { DeleteFileA(path.c_str()); }

private:
    // Needs a window object: call it only between openWindow and closeWindow.
    HWND control(std::string_view name) const { return m_window->control(name); }

    // The player owns this object, unlike the Qt window, which deletes itself.
    std::unique_ptr<win32::Form1Window> m_window;
};

} // namespace
} // namespace vantoli::agreement

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: agreement_win32_player SCRIPT TRANSCRIPT LIB OWN\n");
        return 2;
    }
    // The common control classes must be registered before a window creates controls of those
    // classes.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const vantoli::agreement::PathMap paths(argv[3], argv[4], '\\');
    // Relative SCRIPT and TRANSCRIPT paths are resolved from this directory, since the script is
    // opened only afterwards.
    if (!SetCurrentDirectoryA(paths.native("<own>/work").c_str())) {
        std::fprintf(stderr, "no working directory %s\n", paths.native("<own>/work").c_str());
        return 2;
    }
    int status = 0;
    {
        // The inner block destroys the player, and with it any window still open, before the
        // status is returned.
        vantoli::agreement::Win32Player player;
        status = vantoli::agreement::PlayScript(player, paths, argv[1], argv[2]);
    }
    return status;
}
