// Form1 driven through its controls' messages: the layout, the keys, the size rule, the pick run and
// the list-name rule, in-process under wine on an X display.
#include "form1_fixture.h"
#include "form1_layout_check.h"
#include "platform/browsable_drives.h"
#include "resource_ids.h"
#include "wide_text.h"

#include <commctrl.h>

#include <algorithm>
#include <filesystem>

namespace vantoli::win32::testing
{
namespace
{

using vantoli::testing::ReadBytes;

constexpr wchar_t kListNameMessage[] = L"Invalid ListName|Invalid ListName\r\ndo not include path or extension";

// The rows (UTF-8) as the playlist file holds them, in the ANSI code page (1252 under wine): the one
// letter of the fixture outside ASCII, "\xc3\xa9", is the byte E9 there.
std::string playlistText(const StringList& rows)
{
    std::string text;
    for (std::string row : rows) {
        for (std::size_t at = 0; (at = row.find("\xc3\xa9", at)) != std::string::npos;) {
            row.replace(at, 2, "\xe9");
        }
        text += row + "\r\n";
    }
    return text;
}

StringList sorted(StringList rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

HWND toolTipsOf(HWND window)
{
    struct Search
    {
        HWND owner;
        HWND found;
    } search{window, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND candidate, LPARAM parameter) {
            auto* s = reinterpret_cast<Search*>(parameter);
            if (ClassOf(candidate) == TOOLTIPS_CLASSW && GetWindow(candidate, GW_OWNER) == s->owner) {
                s->found = candidate;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(Form1Test, EveryControlHasItsClassTextPlaceAndFontAt96Dpi)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(GetDpiForWindow(window->hwnd()), 96U);
    CheckForm1Layout(*window, 96);
}

// Moved to a monitor of 144 dpi, the window lays its controls out anew: every control half as large
// again. (The frame stays wine's own at 96 dpi here, so the client area is checked by the run at a
// system dpi of 144.)
TEST_F(Form1Test, AChangeOfDpiLaysTheControlsOutAgain)
{
    ASSERT_NO_FATAL_FAILURE(open());
    RECT suggested{100, 100, 900, 800};
    SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    CheckForm1Controls(*window, 144);
}

TEST_F(Form1Test, TheTitleIconAndVersionAreThePrograms)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(Text(window->hwnd()), L"Vantoli v1.3");
    EXPECT_TRUE(HasTaskBarButton(window->hwnd()));
    EXPECT_NE(GetClassLongPtrW(window->hwnd(), GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrW(window->hwnd(), GCLP_HICONSM), 0);
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_VANTOLI), RT_GROUP_ICON), nullptr);

    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(program, nullptr);
    ASSERT_GT(size, 0U);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(program, 0, size, data.data()));
    for (const wchar_t* key :
        {L"\\StringFileInfo\\040904B0\\ProductVersion", L"\\StringFileInfo\\040904B0\\FileVersion"}) {
        void* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(data.data(), key, &value, &length)) << key;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"1.3") << key;
    }
    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &fixed, &length));
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS, 0x00010003U);
}

TEST_F(Form1Test, TheToolTipsAreTheTablesWithItsTypos)
{
    ASSERT_NO_FATAL_FAILURE(open());
    HWND toolTips = toolTipsOf(window->hwnd());
    ASSERT_NE(toolTips, nullptr);
    std::vector<std::pair<std::string, std::wstring>> tools;
    const auto count = static_cast<WPARAM>(SendMessageW(toolTips, TTM_GETTOOLCOUNT, 0, 0));
    for (WPARAM i = 0; i < count; ++i) {
        TTTOOLINFOW info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(SendMessageW(toolTips, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info)));
        wchar_t text[256] = {};
        info.lpszText = text;
        SendMessageW(toolTips, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
        HWND tool = reinterpret_cast<HWND>(info.uId);
        // The edit inside the combo box shows the combo box's tip.
        HWND owner = GetParent(tool) == window->hwnd() ? tool : GetParent(tool);
        std::string name;
        for (const ExpectedControl& expected : kForm1Expected) {
            if (window->control(expected.name) == owner) {
                name = expected.name;
            }
        }
        tools.emplace_back(name, text);
    }
    std::sort(tools.begin(), tools.end());
    const std::vector<std::pair<std::string, std::wstring>> expected = {
        {"AddDir", L"Add Directory to Search List"},
        {"AddExcludeDir", L"Add Exclusion"},
        {"Combo1", L"Playlist Size"},
        {"Combo1", L"Playlist Size"},
        {"Dir2", L"Change Search Directory"},
        {"Drive1", L"Change Search Drive"},
        {"ExcludeDirList", L"List of Directories to Exclude"},
        {"List1", L"Current Playlist"},
        {"PickEm", L"Generate the Playlist"},
        {"RemoveDir", L"Remove Directory from Seach List"},
        {"RemoveExcludeDir", L"Remove Exclusion"},
        {"SearchDirList", L"List of Directories to Search"},
    };
    EXPECT_EQ(tools, expected);
}

TEST_F(Form1Test, TabMovesTheFocusInTableOrderFromDrive1)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(focusedControl(), "Drive1");
    StringList visited;
    for (int i = 0; i < 16; ++i) {
        PressKey(VK_TAB);
        visited.push_back(focusedControl());
    }
    EXPECT_EQ(visited,
        (StringList{"Dir2", "AddDir", "RemoveDir", "Combo1", "PickEm", "SearchDirList", "List1", "ExcludeDirList",
            "AddExcludeDir", "RemoveExcludeDir", "finalSize", "LoadSet", "SaveSet", "ClearSet", "ListName", "Drive1"}));
    PressKey(VK_TAB, true);
    EXPECT_EQ(focusedControl(), "ListName");
    PressKey(VK_TAB, true);
    EXPECT_EQ(focusedControl(), "ClearSet");
    EXPECT_TRUE(messages.empty());
}

// A text reached with Tab is selected whole, and once the focus has gone on it shows no selection, so
// that only the control with the focus looks like it: the edit of wine's combo box keeps showing its
// selection unless it has none.
TEST_F(Form1Test, ATextLeftWithTabShowsNoSelection)
{
    ASSERT_NO_FATAL_FAILURE(open());
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    ASSERT_TRUE(GetComboBoxInfo(control("Combo1"), &combo));
    const struct
    {
        const char* name;
        HWND edit;
        DWORD length;
    } texts[]
        = {{"Combo1", combo.hwndItem, 2}, {"finalSize", control("finalSize"), 1}, {"ListName", control("ListName"), 7}};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.name);
        SetFocus(control("Drive1"));
        while (focusedControl() != text.name) {
            PressKey(VK_TAB);
        }
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(text.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0U);
        EXPECT_EQ(end, text.length);
        PressKey(VK_TAB);
        SendMessageW(text.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const bool shown = (GetWindowLongW(text.edit, GWL_STYLE) & ES_NOHIDESEL) != 0;
        EXPECT_FALSE(shown && start != end) << "selected " << start << " to " << end;
    }
}

// No button is the default or the cancel one: Enter and Esc press none, even the one with the focus;
// the space bar does, as on any button.
TEST_F(Form1Test, EnterAndEscPressNoButton)
{
    fixture.makeMusic();
    writeSession({fixture.work("music")}, {fixture.work("music\\Rock")});
    ASSERT_NO_FATAL_FAILURE(open());
    useOwnListName();
    for (const char* button :
        {"AddDir", "RemoveDir", "PickEm", "AddExcludeDir", "RemoveExcludeDir", "LoadSet", "SaveSet", "ClearSet"}) {
        ClickRow(control("SearchDirList"), 0);
        ClickRow(control("ExcludeDirList"), 0);
        SetFocus(control(button));
        PressKey(VK_RETURN);
        PressKey(VK_ESCAPE);
        EXPECT_EQ(focusedControl(), button);
    }
    EXPECT_NE(window->hwnd(), nullptr);
    EXPECT_EQ(Rows(control("SearchDirList")), StringList{fixture.work("music")});
    EXPECT_EQ(Rows(control("ExcludeDirList")), StringList{fixture.work("music\\Rock")});
    EXPECT_TRUE(dialogsAsked.empty());
    EXPECT_EQ(SendMessageW(control("List1"), LB_GETCOUNT, 0, 0), 0);

    SetFocus(control("PickEm"));
    PressKey(VK_SPACE);
    EXPECT_EQ(SendMessageW(control("List1"), LB_GETCOUNT, 0, 0), 4); // the music outside Rock
}

TEST_F(Form1Test, TheClientAreaIsHeldInTheNormalStateAndTheWindowCentred)
{
    ASSERT_NO_FATAL_FAILURE(open());
    HWND form = window->hwnd();
    const auto clientSize = [form] {
        RECT client{};
        GetClientRect(form, &client);
        return SIZE{client.right, client.bottom};
    };
    const auto isDesigned = [&] {
        const SIZE size = clientSize();
        return size.cx == kForm1ClientAt96.cx && size.cy == kForm1ClientAt96.cy;
    };
    EXPECT_TRUE(isDesigned());

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame{};
    GetWindowRect(form, &frame);
    EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 1);

    SetWindowPos(
        form, nullptr, 0, 0, frame.right - frame.left + 120, frame.bottom - frame.top + 80, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_TRUE(isDesigned());

    ShowWindow(form, SW_MAXIMIZE);
    Pump();
    EXPECT_TRUE(IsZoomed(form));
    EXPECT_GT(clientSize().cx, kForm1ClientAt96.cx);
    EXPECT_GT(clientSize().cy, kForm1ClientAt96.cy);
    ShowWindow(form, SW_RESTORE);
    Pump();
    EXPECT_FALSE(IsZoomed(form));
    EXPECT_TRUE(isDesigned());

    ShowWindow(form, SW_MINIMIZE);
    Pump();
    EXPECT_TRUE(IsIconic(form));
    ShowWindow(form, SW_RESTORE);
    Pump();
    EXPECT_FALSE(IsIconic(form));
    EXPECT_TRUE(isDesigned());
}

// A window manager that resizes the window on the screen (wine's windows under X) learns the size
// only from a request made outside its own resize: a size refused is asked for again once the
// message loop runs, and a size that was the designed one already is not.
TEST_F(Form1Test, ARefusedSizeIsAskedForAgainAfterTheResize)
{
    ASSERT_NO_FATAL_FAILURE(open());
    HWND form = window->hwnd();
    RECT frame{};
    GetWindowRect(form, &frame);
    const std::pair<LONG, LONG> designed{frame.right - frame.left, frame.bottom - frame.top};
    std::vector<std::pair<LONG, LONG>> asked;
    const SUBCLASSPROC recordSizes
        = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR sizes) -> LRESULT {
        if (message == WM_WINDOWPOSCHANGING) {
            const auto& position = *reinterpret_cast<const WINDOWPOS*>(lParam);
            if ((position.flags & SWP_NOSIZE) == 0) {
                reinterpret_cast<std::vector<std::pair<LONG, LONG>>*>(sizes)->emplace_back(position.cx, position.cy);
            }
        }
        return DefSubclassProc(hwnd, message, wParam, lParam);
    };
    ASSERT_TRUE(SetWindowSubclass(form, recordSizes, 1, reinterpret_cast<DWORD_PTR>(&asked)));

    SetWindowPos(form, nullptr, 0, 0, designed.first + 120, designed.second + 80, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(asked, (std::vector<std::pair<LONG, LONG>>{{designed.first + 120, designed.second + 80}, designed}));

    asked.clear();
    SetWindowPos(form, nullptr, 0, 0, designed.first, designed.second, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(asked, (std::vector<std::pair<LONG, LONG>>{designed}));
    RemoveWindowSubclass(form, recordSizes, 1);
}

TEST_F(Form1Test, TheBudgetBoxOffersTheChoicesWith32Selected)
{
    ASSERT_NO_FATAL_FAILURE(open());
    HWND budget = control("Combo1");
    EXPECT_EQ(ShownRows(budget), (std::vector<std::wstring>{L"64", L"32", L"16"}));
    EXPECT_EQ(SendMessageW(budget, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetWindowLongW(budget, GWL_STYLE) & 3, CBS_DROPDOWN);
    EXPECT_EQ(Text(budget), L"32");

    // Typed over, "1" stays "1": nothing completes it to a choice.
    SetFocus(budget);
    SendMessageW(budget, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    PressKey('1');
    EXPECT_EQ(Text(budget), L"1");
    EXPECT_EQ(focusedControl(), "Combo1");
}

// No length limit on what the user types.
TEST_F(Form1Test, TheTextBoxesTakeTextsOfAnyLength)
{
    ASSERT_NO_FATAL_FAILURE(open());
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    ASSERT_TRUE(GetComboBoxInfo(control("Combo1"), &combo));
    for (HWND edit : {control("ListName"), control("finalSize"), combo.hwndItem}) {
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    }
}

TEST_F(Form1Test, APickFillsThePlaylistTheTotalAndThePlaylistFileOnTheRegistrysDesktop)
{
    const StringList music = fixture.makeMusic();
    writeSession({fixture.work("music")});
    ASSERT_NO_FATAL_FAILURE(open());
    useOwnListName();
    HWND pickEm = control("PickEm");
    const TextRecorder captions(pickEm);
    SendMessageW(pickEm, BM_CLICK, 0, 0);

    const StringList rows = Rows(control("List1"));
    EXPECT_EQ(sorted(rows), music);
    EXPECT_EQ(Text(control("finalSize")), L"28000");
    EXPECT_EQ(ReadBytes(fixture.playlistFile()), playlistText(rows));
    EXPECT_EQ(DesktopFolder().substr(0, 3), "C:\\");

    // The spinner turns from its first step, once per pass of the event pump, and gives the caption back.
    const std::vector<std::wstring>& shown = captions.texts();
    ASSERT_GE(shown.size(), 3U);
    const wchar_t* const steps[] = {L"-", L"\\", L"|", L"/"};
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        EXPECT_EQ(shown[i], steps[i % 4]) << i;
    }
    EXPECT_EQ(shown.back(), L"Pick 'Em");
    EXPECT_EQ(Text(pickEm), L"Pick 'Em");
}

TEST_F(Form1Test, TheBudgetIsReadFromTheTypedTextOfTheComboBox)
{
    fixture.tree().file("work/music/a.mp3", 600 * 1024);
    fixture.tree().file("work/music/b.mp3", 600 * 1024);
    writeSession({fixture.work("music")});
    ASSERT_NO_FATAL_FAILURE(open());
    useOwnListName();
    SetWindowTextW(control("Combo1"), L"1");
    SendMessageW(control("PickEm"), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(control("List1")).size(), 1U);
    EXPECT_EQ(Text(control("finalSize")), L"614400");
}

TEST_F(Form1Test, ASecondPressDuringTheWalkIsIgnored)
{
    const StringList music = fixture.makeMusic();
    writeSession({fixture.work("music")});
    ASSERT_NO_FATAL_FAILURE(open());
    useOwnListName();
    HWND pickEm = control("PickEm");
    std::wstring captionDuringTheWalk;
    Later([&] {
        captionDuringTheWalk = Text(pickEm);
        SendMessageW(pickEm, BM_CLICK, 0, 0);
    });
    SendMessageW(pickEm, BM_CLICK, 0, 0);
    EXPECT_TRUE(captionDuringTheWalk == L"-" || captionDuringTheWalk == L"\\") << Narrow(captionDuringTheWalk);
    const StringList rows = Rows(control("List1"));
    EXPECT_EQ(sorted(rows), music);
    EXPECT_EQ(ReadBytes(fixture.playlistFile()), playlistText(rows));
    EXPECT_EQ(Text(pickEm), L"Pick 'Em");
}

// The close saves the session and ends the walk at its next pass of the event pump: no playlist, no
// file, and the window goes once the run has returned.
TEST_F(Form1Test, ACloseDuringTheWalkAbandonsTheRun)
{
    fixture.makeMusic();
    writeSession({fixture.work("music")});
    ASSERT_NO_FATAL_FAILURE(open());
    useOwnListName();
    HWND form = window->hwnd();
    bool openAfterTheClose = false;
    Later([&] {
        SendMessageW(form, WM_CLOSE, 0, 0);
        openAfterTheClose = IsWindow(form) != FALSE;
    });
    SendMessageW(control("PickEm"), BM_CLICK, 0, 0);
    EXPECT_TRUE(openAfterTheClose);
    EXPECT_FALSE(IsWindow(form));
    EXPECT_EQ(window->hwnd(), nullptr);
    EXPECT_TRUE(window->rules().playlist().empty());
    EXPECT_FALSE(std::filesystem::exists(fixture.playlistFile()));
    EXPECT_EQ(ReadBytes(fixture.work("session.vtl")), " 1 \r\n" + fixture.work("music") + "\r\n 0 \r\n");
}

// The session file is the one in the folder the program started in, whatever folder is current later.
TEST_F(Form1Test, TheSessionIsSavedOnCloseAndWhenTheDesktopSessionEnds)
{
    writeSession({"C:\\music"}, {"C:\\music\\skip"});
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(Rows(control("SearchDirList")), StringList{"C:\\music"});
    EXPECT_EQ(Rows(control("ExcludeDirList")), StringList{"C:\\music\\skip"});
    SendMessageW(control("AddDir"), BM_CLICK, 0, 0); // the working directory, highlighted at the start
    const std::string elsewhere = fixture.tree().dir("elsewhere");
    SetCurrentDirectoryA(elsewhere.c_str());
    const std::string session = fixture.work("session.vtl");
    const std::string expected = " 2 \r\nC:\\music\r\n" + fixture.work() + "\r\n 1 \r\nC:\\music\\skip\r\n";

    DeleteFileA(session.c_str());
    EXPECT_EQ(SendMessageW(window->hwnd(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(ReadBytes(session), expected);
    DeleteFileA(session.c_str());
    SendMessageW(window->hwnd(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_FALSE(std::filesystem::exists(session)); // the session goes on
    SendMessageW(window->hwnd(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(ReadBytes(session), expected);
    EXPECT_NE(window->hwnd(), nullptr);

    DeleteFileA(session.c_str());
    SendMessageW(window->hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window->hwnd(), nullptr);
    EXPECT_EQ(ReadBytes(session), expected);
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "\\session.vtl"));
}

// The system's close key works from every control the focus reaches, Drive1 too, whose drop-down
// list keeps the keys pressed with Alt to itself under wine.
TEST_F(Form1Test, AltF4ClosesTheWindowWhicheverControlHasTheFocus)
{
    const std::string session = fixture.work("session.vtl");
    for (const ControlSpec& entry : Form1Controls()) {
        if (entry.tabIndex < 0) {
            continue;
        }
        SCOPED_TRACE(std::string(entry.name));
        ASSERT_NO_FATAL_FAILURE(open());
        SetFocus(control(entry.name));
        ASSERT_EQ(focusedControl(), entry.name);
        DeleteFileA(session.c_str());
        PressAltKey(VK_F4);
        EXPECT_EQ(window->hwnd(), nullptr);
        EXPECT_EQ(ReadBytes(session), " 0 \r\n 0 \r\n");
    }
}

TEST_F(Form1Test, TheListNameRuleRunsWhenTheFocusMovesToAnotherControl)
{
    const struct
    {
        const wchar_t* name;
        bool refused;
        const wchar_t* after;
    } cases[] = {
        {L"list.m3u", true, L"vantoli"},
        {L".list", true, L"vantoli"},
        {L"list.", true, L"vantoli"},
        {L"music\\list", true, L"vantoli"},
        {L"../list", true, L"vantoli"},
        {L"a.b\\c.d\\e", true, L"vantoli"},
        {L"", false, L"vantoli"},
        {L"   ", false, L"   "},
        {L"car mix", false, L"car mix"},
    };
    ASSERT_NO_FATAL_FAILURE(open());
    HWND listName = control("ListName");
    for (const auto& c : cases) {
        messages.clear();
        messageTypes.clear();
        SetFocus(listName);
        SetWindowTextW(listName, c.name);
        Pump();
        EXPECT_TRUE(messages.empty());
        PressKey(VK_TAB);
        EXPECT_EQ(focusedControl(), "Drive1") << Narrow(c.name);
        EXPECT_EQ(messages, c.refused ? std::vector<std::wstring>{kListNameMessage} : std::vector<std::wstring>{})
            << Narrow(c.name);
        EXPECT_EQ(messageTypes, c.refused ? std::vector<UINT>{MB_ICONERROR | MB_OK} : std::vector<UINT>{});
        EXPECT_EQ(Text(listName), c.after) << Narrow(c.name);
    }
}

TEST_F(Form1Test, TheListNameRuleWaitsForAnotherControlOfTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(open());
    HWND listName = control("ListName");
    SetFocus(listName);
    SetWindowTextW(listName, L"a.b");
    PressKey(VK_RETURN);
    EXPECT_EQ(focusedControl(), "ListName");
    EXPECT_TRUE(messages.empty());

    // Another window taking the focus is no move to another control.
    HWND other = CreateWindowExW(0, WC_STATICW, L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetActiveWindow(other);
    SetFocus(other);
    Pump();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Text(listName), L"a.b");

    // Back in the window, the list name has the focus again.
    SetActiveWindow(window->hwnd());
    Pump();
    EXPECT_EQ(focusedControl(), "ListName");
    DestroyWindow(other);

    SendMessageW(control("AddDir"), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(messages, std::vector<std::wstring>{kListNameMessage});
    EXPECT_EQ(Text(listName), L"vantoli");
}

// The press that moved the focus raised the message: it is spent there, so the pick never runs with
// the refused name, and the next press runs it.
TEST_F(Form1Test, APressThatRaisedTheMessageNeitherPicksNorLeavesTheButtonDown)
{
    fixture.makeMusic();
    writeSession({fixture.work("music")});
    ASSERT_NO_FATAL_FAILURE(open());
    HWND listName = control("ListName");
    HWND pickEm = control("PickEm");
    HWND list1 = control("List1");
    const std::string refused = fixture.listName() + ".m3u";

    // A click as the platform's click message makes one: press and release at once.
    SetFocus(listName);
    SetWindowTextW(listName, Widen(refused).c_str());
    SendMessageW(pickEm, BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(messages.size(), 1U);
    EXPECT_EQ(Text(listName), L"vantoli");
    EXPECT_EQ(SendMessageW(list1, LB_GETCOUNT, 0, 0), 0);

    // A press held while the message is up: the message takes the release.
    messages.clear();
    SetFocus(listName);
    SetWindowTextW(listName, Widen(refused).c_str());
    SendMessageW(pickEm, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Pump();
    EXPECT_EQ(messages.size(), 1U);
    EXPECT_EQ(Text(listName), L"vantoli");
    EXPECT_EQ(SendMessageW(pickEm, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    EXPECT_NE(GetCapture(), pickEm);
    SendMessageW(pickEm, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Pump();
    EXPECT_EQ(SendMessageW(list1, LB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(fixture.playlistFile(refused)));
    EXPECT_FALSE(std::filesystem::exists(fixture.playlistFile(fixture.listName())));

    useOwnListName();
    SendMessageW(pickEm, BM_CLICK, 0, 0);
    EXPECT_EQ(messages.size(), 1U);
    EXPECT_EQ(SendMessageW(list1, LB_GETCOUNT, 0, 0), 7);
    EXPECT_TRUE(std::filesystem::exists(fixture.playlistFile()));
}

// The platform's own message box, answered with Enter as a person would: its title, text and one OK
// button; then the window has the keyboard back, on the control the focus went to.
TEST_F(Form1Test, TheMessageIsThePlatformsMessageBoxAndTheWindowHasTheKeyboardBack)
{
    SetMessageBoxAnswerer(nullptr);
    ASSERT_NO_FATAL_FAILURE(open());
    HWND listName = control("ListName");
    SetFocus(listName);
    SetWindowTextW(listName, L"a.b");
    struct Seen
    {
        std::wstring title;
        std::wstring text;
        bool ok = false;
        bool cancel = true;
        bool ownedByTheWindow = false;
    } seen;
    std::function<void()> answer;
    int tries = 0;
    answer = [&] {
        HWND box = DialogOf(window->hwnd());
        if (box == nullptr && ++tries < 500) {
            Sleep(10);
            Later(answer); // not up yet
            return;
        }
        ASSERT_NE(box, nullptr);
        seen.title = Text(box);
        seen.text = Text(GetDlgItem(box, 0xFFFF));
        seen.ok = GetDlgItem(box, IDOK) != nullptr;
        seen.cancel = GetDlgItem(box, IDCANCEL) != nullptr && IsWindowVisible(GetDlgItem(box, IDCANCEL));
        seen.ownedByTheWindow = GetWindow(box, GW_OWNER) == window->hwnd();
        PostKey(VK_RETURN); // for the message box's own loop, which reads Enter as its dialog does
    };
    Later(answer);
    PressKey(VK_TAB);
    Pump();
    EXPECT_EQ(seen.title, L"Invalid ListName");
    EXPECT_EQ(seen.text, L"Invalid ListName\r\ndo not include path or extension");
    EXPECT_TRUE(seen.ok);
    EXPECT_FALSE(seen.cancel);
    EXPECT_TRUE(seen.ownedByTheWindow);
    EXPECT_EQ(Text(listName), L"vantoli");
    EXPECT_EQ(GetActiveWindow(), window->hwnd());
    EXPECT_EQ(focusedControl(), "Drive1");
}

TEST_F(Form1Test, Drive1ListsTheDrivesByLetterAndSelectsTheWorkingDirectorysOwn)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const StringList drives = platform::BrowsableDrives();
    const std::vector<std::wstring> rows = ShownRows(control("Drive1"));
    ASSERT_EQ(rows.size(), drives.size());
    ASSERT_GE(rows.size(), 2U); // wine's c: and z:
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::wstring letter{static_cast<wchar_t>(std::tolower(drives[i][0])), L':'};
        EXPECT_TRUE(rows[i] == letter || rows[i].rfind(letter + L" [", 0) == 0) << Narrow(rows[i]);
    }
    const auto selected = SendMessageW(control("Drive1"), CB_GETCURSEL, 0, 0);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(drives[static_cast<std::size_t>(selected)], fixture.work().substr(0, 3));
    EXPECT_EQ(GetWindowLongW(control("Drive1"), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
}

} // namespace
} // namespace vantoli::win32::testing
