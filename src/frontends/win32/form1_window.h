#pragma once

#include "app/form1_rules.h"
#include "controls.h"
#include "dir_box.h"
#include "drive_box.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoli::win32
{

// The main window over the platform's own controls, made from the control table: its controls'
// events go to the named handlers, which forward them to the window's rules, and the window shows
// what the rules hand it. The object outlives its window: closing destroys the window only.
class Form1Window final : public FrontEnd
{
public:
    struct Setup
    {
        std::string sessionPath; // fixed when the program starts
        std::unique_ptr<platform::RandomSource> random; // empty: seeded afresh
        Form1Rules::ListerFactory makeLister; // empty: the walk's own lister
        std::function<void()> destroyed; // runs once the window is gone
    };

    // Makes the window, hidden; hwnd() is null when it could not be made.
    explicit Form1Window(Setup setup);
    ~Form1Window() override;
    Form1Window(const Form1Window&) = delete;
    Form1Window& operator=(const Form1Window&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // Shows it centred on the screen's work area, Drive1 with the focus.
    void show();
    // The control of the table with this name, or null.
    HWND control(std::string_view name) const;
    const Form1Rules& rules() const { return m_rules; }

    std::optional<std::string> askForSetFile(const SetFileDialog& dialog) override;
    void showMessage(std::string_view title, std::string_view prompt) override;
    bool pumpEvents() override;
    void showPickEmCaption(std::string_view caption) override;
    void holdPickEmRepaints(bool hold) override;
    void repaintPickEmCaption() override;
    void showDirectoryLists(const ListBoxModel& searchDirList, const ListBoxModel& excludeDirList) override;
    void showPlaylist(const StringList& playlist) override;
    void showTotal(std::string_view total) override;
    std::string budgetText() override;
    std::string listNameText() override;

    void attach(HWND hwnd) { m_hwnd = hwnd; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static Form1Rules makeRules(FrontEnd& frontEnd, Setup& setup);
    static LRESULT CALLBACK controlProc(
        HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR index, DWORD_PTR window);
    std::optional<LRESULT> controlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

    void createControls();
    void takeFocusKeys();
    void setUpTexts();
    void addToolTips();
    void layout();
    SIZE designedSize() const;
    void holdDesignedSize(WINDOWPOS& position) const;
    void restoreDesignedSize() const;
    void focusNext(HWND from, bool backwards);
    void onCommand(HWND from, int code);
    void drawItem(const DRAWITEMSTRUCT& item) const;
    int measureItem() const;
    void listNameLosingFocus(HWND newFocus);
    bool listNameCheckRaisedMessage();

    void Form_Load();
    void Form_Unload();
    void PickEm_Click();
    void LoadSet_Click();
    void SaveSet_Click();
    void ClearSet_Click();
    void AddDir_Click();
    void RemoveDir_Click();
    void AddExcludeDir_Click();
    void RemoveExcludeDir_Click();
    void Drive1_Change();
    void Dir2_DblClick();
    void Dir2_KeyPress(int KeyAscii);
    void ListName_LostFocus();

    HWND m_hwnd = nullptr;
    Form1Rules m_rules;
    std::function<void()> m_destroyed;
    int m_dpi = 96;
    Font m_font;
    std::vector<HWND> m_controls; // by their place in the table
    std::vector<std::size_t> m_tabOrder; // places in the table
    HWND m_toolTips = nullptr;
    HWND m_comboEdit = nullptr; // the edit inside Combo1, which has the focus for it
    HWND m_lastFocus = nullptr;
    std::unique_ptr<DriveBox> m_drives;
    std::unique_ptr<DirBox> m_dirs;
    DirectorySet m_shownSet; // what SearchDirList and ExcludeDirList show
    bool m_captionHeld = false; // during a walk: PickEm's caption is drawn when the rules ask
    bool m_closing = false;
    bool m_listNameCheckPending = false;
    int m_messagesShown = 0;

    HWND Drive1 = nullptr;
    HWND Dir2 = nullptr;
    HWND AddDir = nullptr;
    HWND RemoveDir = nullptr;
    HWND Combo1 = nullptr;
    HWND PickEm = nullptr;
    HWND SearchDirList = nullptr;
    HWND List1 = nullptr;
    HWND ExcludeDirList = nullptr;
    HWND AddExcludeDir = nullptr;
    HWND RemoveExcludeDir = nullptr;
    HWND finalSize = nullptr;
    HWND LoadSet = nullptr;
    HWND SaveSet = nullptr;
    HWND ClearSet = nullptr;
    HWND ListName = nullptr;
};

} // namespace vantoli::win32
