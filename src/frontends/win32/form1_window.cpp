#include "form1_window.h"
#include "app/browser_rules.h"
#include "dialogs.h"
#include "generation/walk_lister.h"
#include "platform/browsable_drives.h"
#include "vantoli_version.h"
#include "wide_text.h"
#include "window_class.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace vantoli::win32
{

namespace
{

constexpr wchar_t kClassName[] = L"VantoliForm1";
constexpr wchar_t kTitle[] = L"Vantoli v" VANTOLI_SHOWN_VERSION;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExtendedStyle = 0;
// Control ids: the place in the table, past the ids the system gives meanings (IDOK, IDCANCEL, ...).
constexpr int kFirstControlId = 100;
// Asks the window to run the list-name rule once the focus has settled on another control.
constexpr UINT kCheckListName = WM_APP + 1;
// Asks the window to take its designed size again once a window manager's resize has been handled.
constexpr UINT kRestoreDesignedSize = WM_APP + 2;

std::wstring windowText(HWND control)
{
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return text;
}

void fillList(HWND list, const StringList& rows)
{
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    std::size_t bytes = 0;
    for (const std::string& row : rows) {
        bytes += (row.size() + 1) * sizeof(wchar_t);
    }
    SendMessageW(list, LB_INITSTORAGE, rows.size(), static_cast<LPARAM>(bytes));
    for (const std::string& row : rows) {
        const std::wstring shown = Widen(row);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The row of a list box that is selected, -1 for none.
int selectedRow(HWND list)
{
    const auto row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : static_cast<int>(row);
}

// The rows and the selected row the rules hand a list box; a list whose rows stay keeps its place.
void showListBox(HWND list, StringList& shownRows, const ListBoxModel& model)
{
    if (model.items() != shownRows) {
        fillList(list, model.items());
        shownRows = model.items();
    }
    // A selection set here raises no LBN_SELCHANGE: the rules hear only the user's.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(model.selected()), 0);
}

} // namespace

Form1Rules Form1Window::makeRules(FrontEnd& frontEnd, Setup& setup)
{
    if (!setup.random && !setup.makeLister) {
        return Form1Rules(frontEnd, setup.sessionPath);
    }
    if (!setup.random) {
        setup.random = std::make_unique<platform::SeededRandom>(platform::FreshSeed());
    }
    if (!setup.makeLister) {
        setup.makeLister = [](const StringList& excludeDirs) { return MakeWalkLister(excludeDirs); };
    }
    return Form1Rules(frontEnd, setup.sessionPath, std::move(setup.random), std::move(setup.makeLister));
}

Form1Window::Form1Window(Setup setup)
    : m_rules(makeRules(*this, setup))
    , m_destroyed(std::move(setup.destroyed))
{
    RegisterWindowClass(kClassName, WindowProcOf<Form1Window>);
    CreateWindowExW(kExtendedStyle, kClassName, kTitle, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

Form1Window::~Form1Window()
{
    if (m_hwnd != nullptr) {
        m_destroyed = nullptr;
        DestroyWindow(m_hwnd);
    }
}

HWND Form1Window::control(std::string_view name) const
{
    return ControlNamed(Form1Controls(), m_controls, name);
}

void Form1Window::show()
{
    if (m_hwnd == nullptr) {
        return;
    }
    const SIZE size = designedSize();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int left = work.left + (work.right - work.left - size.cx) / 2;
    const int top = work.top + (work.bottom - work.top - size.cy) / 2;
    SetWindowPos(m_hwnd, nullptr, left, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(m_hwnd);
    SetFocus(Drive1);
}

void Form1Window::createControls()
{
    const std::span<const ControlSpec> table = Form1Controls();
    m_controls = CreateControls(m_hwnd, table, kFirstControlId);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].tabIndex >= 0) {
            m_tabOrder.push_back(i);
        }
    }
    std::sort(m_tabOrder.begin(), m_tabOrder.end(),
        [&table](std::size_t a, std::size_t b) { return table[a].tabIndex < table[b].tabIndex; });

    Drive1 = control("Drive1");
    Dir2 = control("Dir2");
    AddDir = control("AddDir");
    RemoveDir = control("RemoveDir");
    Combo1 = control("Combo1");
    PickEm = control("PickEm");
    SearchDirList = control("SearchDirList");
    List1 = control("List1");
    ExcludeDirList = control("ExcludeDirList");
    AddExcludeDir = control("AddExcludeDir");
    RemoveExcludeDir = control("RemoveExcludeDir");
    finalSize = control("finalSize");
    LoadSet = control("LoadSet");
    SaveSet = control("SaveSet");
    ClearSet = control("ClearSet");
    ListName = control("ListName");

    takeFocusKeys();
    setUpTexts();
    addToolTips();
}

// The focus keys are the window's own: Tab in table order, Enter and Esc press nothing.
void Form1Window::takeFocusKeys()
{
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    GetComboBoxInfo(Combo1, &combo);
    for (const std::size_t i : m_tabOrder) {
        SetWindowSubclass(m_controls[i], controlProc, i, reinterpret_cast<DWORD_PTR>(this));
    }
    m_comboEdit = combo.hwndItem;
    if (m_comboEdit != nullptr) {
        SetWindowSubclass(m_comboEdit, controlProc, Form1Controls().size(), reinterpret_cast<DWORD_PTR>(this));
    }
}

void Form1Window::setUpTexts()
{
    // No length limit on what the user types, as the program never had one.
    SendMessageW(ListName, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(finalSize, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(Combo1, CB_LIMITTEXT, 0, 0);
    for (const std::string_view choice : kBudgetChoices) {
        const std::wstring text = Widen(choice);
        SendMessageW(Combo1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(Combo1, CB_SETCURSEL, kPresetBudgetChoice, 0);
}

void Form1Window::addToolTips()
{
    const std::span<const ControlSpec> table = Form1Controls();
    m_toolTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr, GetModuleHandleW(nullptr),
        nullptr);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].toolTip.empty()) {
            continue;
        }
        std::wstring text = Widen(table[i].toolTip);
        for (HWND tool : {m_controls[i], m_controls[i] == Combo1 ? m_comboEdit : nullptr}) {
            if (tool == nullptr) {
                continue;
            }
            TTTOOLINFOW info{};
            info.cbSize = sizeof info;
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = m_hwnd;
            info.uId = reinterpret_cast<UINT_PTR>(tool);
            info.lpszText = text.data();
            SendMessageW(m_toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
}

void Form1Window::layout()
{
    const std::span<const ControlSpec> table = Form1Controls();
    for (std::size_t i = 0; i < table.size(); ++i) {
        PlaceControl(m_controls[i], table[i], table, m_dpi, m_font.handle());
        if (table[i].kind == ControlKind::ListBox || table[i].kind == ControlKind::DirList) {
            SendMessageW(m_controls[i], LB_SETITEMHEIGHT, 0, RowHeight(m_font.handle(), m_dpi));
        }
    }
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// The window's outer size for the designed client area at its dpi, with today's frame.
SIZE Form1Window::designedSize() const
{
    RECT frame{0, 0, TwipsToPixels(kForm1Client.width, m_dpi), TwipsToPixels(kForm1Client.height, m_dpi)};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExtendedStyle, static_cast<UINT>(m_dpi));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// In the normal state the window keeps its designed size; maximized and minimized it is left alone.
// A size that a window manager gave the window on the screen (wine's windows under X) is not undone
// by the answer to its own resize, so the size is asked for again afterwards.
void Form1Window::holdDesignedSize(WINDOWPOS& position) const
{
    if ((position.flags & SWP_NOSIZE) != 0 || IsIconic(m_hwnd) || IsZoomed(m_hwnd)) {
        return;
    }
    const SIZE size = designedSize();
    if (position.cx != size.cx || position.cy != size.cy) {
        PostMessageW(m_hwnd, kRestoreDesignedSize, 0, 0);
    }
    position.cx = size.cx;
    position.cy = size.cy;
}

void Form1Window::restoreDesignedSize() const
{
    if (IsIconic(m_hwnd) || IsZoomed(m_hwnd)) {
        return;
    }
    const SIZE size = designedSize();
    SetWindowPos(
        m_hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Form1Window::focusNext(HWND from, bool backwards)
{
    HWND control = from;
    while (control != nullptr && GetParent(control) != m_hwnd) {
        control = GetParent(control);
    }
    const std::size_t count = m_tabOrder.size();
    std::size_t at = count - 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (m_controls[m_tabOrder[i]] == control) {
            at = i;
        }
    }
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t next = m_tabOrder[backwards ? (at + count - step) % count : (at + step) % count];
        HWND target = m_controls[next];
        if (!IsWindowVisible(target) || !IsWindowEnabled(target)) {
            continue;
        }
        SetFocus(target);
        // As in a dialog, a text reached with Tab is selected whole.
        const ControlKind kind = Form1Controls()[next].kind;
        if (kind == ControlKind::TextBox) {
            SendMessageW(target, EM_SETSEL, 0, -1);
        } else if (kind == ControlKind::ComboBox) {
            SendMessageW(target, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        }
        return;
    }
}

LRESULT CALLBACK Form1Window::controlProc(
    HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR index, DWORD_PTR window)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, controlProc, index);
    } else if (const std::optional<LRESULT> handled
        = reinterpret_cast<Form1Window*>(window)->controlMessage(control, message, wParam, lParam)) {
        return *handled;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

// What the controls would do with a key in a dialog, done without the dialog manager, whose Enter
// would press the button that has the focus.
std::optional<LRESULT> Form1Window::controlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_TAB) {
            focusNext(control, GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        // The platform's combo boxes keep every key pressed with Alt to themselves under wine, so
        // the system's close key would do nothing while Drive1 has the focus, as it has at the start.
        if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN) != 0) {
            PostMessageW(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L'\t') {
            return 0;
        }
        if (control == Dir2) {
            Dir2_KeyPress(static_cast<int>(wParam));
            return 0;
        }
        // A one-line text box would only beep.
        if ((wParam == L'\r' || wParam == VK_ESCAPE)
            && (control == ListName || control == finalSize || control == m_comboEdit)) {
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        if (control == ListName) {
            const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            listNameLosingFocus(reinterpret_cast<HWND>(wParam));
            return result;
        }
        // Wine's combo box keeps its edit's selection shown without the focus: only the control with
        // the focus may look selected.
        if (control == m_comboEdit) {
            const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            SendMessageW(control, EM_SETSEL, 0, 0);
            return result;
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

LRESULT Form1Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        m_dpi = static_cast<int>(GetDpiForWindow(m_hwnd));
        m_font = Font(kControlFont, m_dpi);
        createControls();
        layout();
        Form_Load();
        return 0;
    case WM_COMMAND:
        onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_DRAWITEM:
        drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_MEASUREITEM: {
        auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        item.itemHeight = static_cast<UINT>(measureItem());
        return TRUE;
    }
    case kCheckListName:
        listNameCheckRaisedMessage();
        return 0;
    case kRestoreDesignedSize:
        restoreDesignedSize();
        return 0;
    case WM_ACTIVATE:
        // The focus goes back to the control that had it, as in a dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(m_hwnd, focus)) {
                m_lastFocus = focus;
            }
        } else if (HIWORD(wParam) == 0) {
            SetFocus(m_lastFocus != nullptr && IsWindow(m_lastFocus) ? m_lastFocus : Drive1);
        }
        return 0;
    case WM_SETFOCUS:
        SetFocus(m_lastFocus != nullptr && IsWindow(m_lastFocus) ? m_lastFocus : Drive1);
        return 0;
    case WM_WINDOWPOSCHANGING:
        holdDesignedSize(*reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_DPICHANGED: {
        m_dpi = LOWORD(wParam);
        const Font replaced = std::exchange(m_font, Font(kControlFont, m_dpi));
        layout();
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(m_hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
            suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        Form_Unload();
        return 0;
    case WM_QUERYENDSESSION:
        m_rules.SessionEnding();
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != FALSE) {
            m_rules.SessionEnding();
        }
        return 0;
    case WM_NCDESTROY:
        m_hwnd = nullptr;
        if (m_destroyed) {
            m_destroyed();
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void Form1Window::onCommand(HWND from, int code)
{
    if (code == BN_CLICKED) {
        // The press that moved the focus and raised the list-name message is spent on it.
        if (listNameCheckRaisedMessage()) {
            return;
        }
        if (from == PickEm) {
            PickEm_Click();
        } else if (from == LoadSet) {
            LoadSet_Click();
        } else if (from == SaveSet) {
            SaveSet_Click();
        } else if (from == ClearSet) {
            ClearSet_Click();
        } else if (from == AddDir) {
            AddDir_Click();
        } else if (from == RemoveDir) {
            RemoveDir_Click();
        } else if (from == AddExcludeDir) {
            AddExcludeDir_Click();
        } else if (from == RemoveExcludeDir) {
            RemoveExcludeDir_Click();
        }
    } else if (code == CBN_SELCHANGE && from == Drive1) {
        Drive1_Change();
    } else if (code == LBN_DBLCLK && from == Dir2) {
        Dir2_DblClick();
    } else if (code == LBN_SELCHANGE && from == SearchDirList) {
        m_rules.selectSearchDir(selectedRow(SearchDirList));
    } else if (code == LBN_SELCHANGE && from == ExcludeDirList) {
        m_rules.selectExcludeDir(selectedRow(ExcludeDirList));
    }
}

void Form1Window::drawItem(const DRAWITEMSTRUCT& item) const
{
    const auto row = static_cast<int>(item.itemID);
    const std::wstring text = row >= 0 ? RowText(item.hwndItem, row) : std::wstring();
    if (item.hwndItem == Dir2) {
        DrawRow(item, text, m_dirs ? m_dirs->look(row, m_dpi) : RowLook{});
    } else if (item.hwndItem == Drive1) {
        DrawRow(item, text, m_drives ? m_drives->look(row) : RowLook{});
    } else {
        DrawRow(item, text, RowLook{0, -1, true});
    }
}

int Form1Window::measureItem() const
{
    return RowHeight(m_font.handle(), m_dpi);
}

// The rule waits until the focus has settled on another control of the window: another window
// taking the focus is no move, and no window may be shown while the focus is changing.
void Form1Window::listNameLosingFocus(HWND newFocus)
{
    if (newFocus == nullptr || !IsChild(m_hwnd, newFocus)) {
        return;
    }
    m_listNameCheckPending = true;
    PostMessageW(m_hwnd, kCheckListName, 0, 0);
}

bool Form1Window::listNameCheckRaisedMessage()
{
    if (!m_listNameCheckPending) {
        return false;
    }
    m_listNameCheckPending = false;
    const int shownBefore = m_messagesShown;
    ListName_LostFocus();
    return m_messagesShown != shownBefore;
}

void Form1Window::Form_Load()
{
    m_drives = std::make_unique<DriveBox>(Drive1, platform::BrowsableDrives());
    m_dirs = std::make_unique<DirBox>(Dir2);
    const std::string drive
        = OpenBrowserAtStart([this](const std::string& dir) { return m_dirs->open(dir); }, m_drives->drives());
    m_drives->select(drive);
    m_rules.Form_Load();
}

// A close during a walk ends the walk at its next pass of the event pump; the window goes once the
// run has returned.
void Form1Window::Form_Unload()
{
    m_rules.Form_Unload();
    if (m_rules.walking()) {
        m_closing = true;
        return;
    }
    DestroyWindow(m_hwnd);
}

void Form1Window::PickEm_Click()
{
    m_rules.PickEm_Click();
    if (m_closing && !m_rules.walking() && m_hwnd != nullptr) {
        DestroyWindow(m_hwnd);
    }
}

void Form1Window::LoadSet_Click()
{
    m_rules.LoadSet_Click();
}

void Form1Window::SaveSet_Click()
{
    m_rules.SaveSet_Click();
}

void Form1Window::ClearSet_Click()
{
    m_rules.ClearSet_Click();
}

void Form1Window::AddDir_Click()
{
    m_rules.AddDir_Click(m_dirs->highlightedPath());
}

void Form1Window::RemoveDir_Click()
{
    m_rules.RemoveDir_Click();
}

void Form1Window::AddExcludeDir_Click()
{
    m_rules.AddExcludeDir_Click(m_dirs->highlightedPath());
}

void Form1Window::RemoveExcludeDir_Click()
{
    m_rules.RemoveExcludeDir_Click();
}

void Form1Window::Drive1_Change()
{
    const std::string drive = m_drives->selected();
    if (!drive.empty()) {
        OpenBrowserOnDrive([this](const std::string& dir) { return m_dirs->open(dir); }, drive, m_drives->drives());
    }
}

void Form1Window::Dir2_DblClick()
{
    m_dirs->open(m_dirs->highlightedPath());
}

// Every key that types a character opens the highlighted entry; one that cannot be opened leaves the
// browser where it was.
void Form1Window::Dir2_KeyPress(int)
{
    m_dirs->open(m_dirs->highlightedPath());
}

void Form1Window::ListName_LostFocus()
{
    if (const std::optional<std::string> replacement = m_rules.ListName_LostFocus(listNameText())) {
        SetWindowTextW(ListName, Widen(*replacement).c_str());
    }
}

std::optional<std::string> Form1Window::askForSetFile(const SetFileDialog& dialog)
{
    return AskForSetFile(m_hwnd, dialog);
}

// The press that moved the focus may hold the mouse on a button: the message takes its release, so
// the button lets go now instead of staying down.
void Form1Window::showMessage(std::string_view title, std::string_view prompt)
{
    ++m_messagesShown;
    HWND captured = GetCapture();
    if (captured != nullptr && IsChild(m_hwnd, captured)) {
        ReleaseCapture();
    }
    ShowErrorMessage(m_hwnd, title, prompt);
}

bool Form1Window::pumpEvents()
{
    PumpWaitingMessages();
    return !m_closing;
}

// A held caption is set with the button's redraw off, so that setting it draws nothing; the repaint
// the rules ask for turns redraw on and leaves the drawing to the next pass of the message loop.
void Form1Window::showPickEmCaption(std::string_view caption)
{
    if (m_captionHeld) {
        SendMessageW(PickEm, WM_SETREDRAW, FALSE, 0);
    }
    SetWindowTextW(PickEm, Widen(caption).c_str());
}

void Form1Window::holdPickEmRepaints(bool hold)
{
    m_captionHeld = hold;
    if (!hold) {
        repaintPickEmCaption();
    }
}

void Form1Window::repaintPickEmCaption()
{
    SendMessageW(PickEm, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(PickEm, nullptr, TRUE);
}

void Form1Window::showDirectoryLists(const ListBoxModel& searchDirList, const ListBoxModel& excludeDirList)
{
    showListBox(SearchDirList, m_shownSet.searchDirs, searchDirList);
    showListBox(ExcludeDirList, m_shownSet.excludeDirs, excludeDirList);
}

void Form1Window::showPlaylist(const StringList& playlist)
{
    fillList(List1, playlist);
}

void Form1Window::showTotal(std::string_view total)
{
    SetWindowTextW(finalSize, Widen(total).c_str());
}

std::string Form1Window::budgetText()
{
    return Narrow(windowText(Combo1));
}

std::string Form1Window::listNameText()
{
    return Narrow(windowText(ListName));
}

} // namespace vantoli::win32
