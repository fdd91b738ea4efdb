// Set editing in Form1 through its controls: the drive box, the directory browser, the buttons, and
// Load Set and Save Set through the common dialogs.
#include "app/browser_rules.h"
#include "form1_fixture.h"
#include "platform/browsable_drives.h"
#include "platform/directory_list.h"
#include "support/temp_tree.h"
#include "wide_text.h"

#include <algorithm>
#include <tuple>

namespace vantoli::win32::testing
{
namespace
{

using vantoli::testing::ReadBytes;

// What the browser shows at `dir`: its ancestors from the root down, then `subdirs`.
std::vector<std::wstring> browserRows(const std::string& dir, const std::vector<std::wstring>& subdirs)
{
    std::vector<std::wstring> rows;
    const StringList chain = platform::AncestorChain(dir);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::string& path = chain[i];
        rows.push_back(i == 0 ? Widen(path) : Widen(path.substr(path.rfind('\\') + 1)));
    }
    rows.insert(rows.end(), subdirs.begin(), subdirs.end());
    return rows;
}

int rowOf(HWND list, const std::wstring& text)
{
    const std::vector<std::wstring> rows = ShownRows(list);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == text) {
            return static_cast<int>(i);
        }
    }
    ADD_FAILURE() << "no row " << Narrow(text);
    return -1;
}

void selectRow(HWND list, int row)
{
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

class SetEditing : public Form1Test
{
protected:
    void SetUp() override
    {
        fixture.makeMusic();
        fixture.tree().dir("work/Zeta");
        fixture.tree().dir("work/alpha");
        ASSERT_NO_FATAL_FAILURE(open());
        drive1 = control("Drive1");
        dir2 = control("Dir2");
    }

    // A double click on a row, as the list box reports it.
    void doubleClick(int row) const
    {
        RECT item{};
        SendMessageW(dir2, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        const LPARAM point = MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2);
        SendMessageW(dir2, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(dir2, WM_LBUTTONUP, 0, point);
        SendMessageW(dir2, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
        SendMessageW(dir2, WM_LBUTTONUP, 0, point);
        Pump();
    }

    HWND drive1 = nullptr;
    HWND dir2 = nullptr;
};

// The browser starts at the working directory, highlighted, its subdirectories ordered by name
// without regard to case, each level indented one step more.
TEST_F(SetEditing, TheBrowserStartsAtTheWorkingDirectory)
{
    const std::vector<std::wstring> rows = browserRows(fixture.work(), {L"alpha", L"music", L"Zeta"});
    EXPECT_EQ(ShownRows(dir2), rows);
    EXPECT_EQ(SendMessageW(dir2, LB_GETCURSEL, 0, 0), static_cast<LRESULT>(rows.size() - 4));
    EXPECT_EQ(
        GetWindowLongW(dir2, GWL_STYLE) & (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS), LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
}

TEST_F(SetEditing, ADoubleClickOrACharacterKeyOpensTheHighlightedEntryAndArrowsOnlyMove)
{
    doubleClick(rowOf(dir2, L"music"));
    EXPECT_EQ(ShownRows(dir2), browserRows(fixture.work("music"), {L"Empty", L"Jazz", L"Pop", L"Rock"}));

    SetFocus(dir2);
    const auto rockRow = rowOf(dir2, L"Rock");
    selectRow(dir2, rockRow - 1);
    PressKey(VK_DOWN);
    EXPECT_EQ(SendMessageW(dir2, LB_GETCURSEL, 0, 0), rockRow);
    EXPECT_EQ(ShownRows(dir2), browserRows(fixture.work("music"), {L"Empty", L"Jazz", L"Pop", L"Rock"}));
    PressKey('J'); // a character opens, it does not search for a "J" entry
    EXPECT_EQ(ShownRows(dir2), browserRows(fixture.work("music\\Rock"), {L"70s", L"80s"}));

    // Up the tree: the ancestor two levels up.
    selectRow(dir2, rowOf(dir2, L"work"));
    PressKey(VK_RETURN);
    EXPECT_EQ(ShownRows(dir2), browserRows(fixture.work(), {L"alpha", L"music", L"Zeta"}));
}

TEST_F(SetEditing, AddRemoveAndClearEditTheListsFromTheHighlightedEntry)
{
    doubleClick(rowOf(dir2, L"music"));
    selectRow(dir2, rowOf(dir2, L"Jazz"));
    SendMessageW(control("AddDir"), BM_CLICK, 0, 0);
    selectRow(dir2, rowOf(dir2, L"Rock"));
    SendMessageW(control("AddDir"), BM_CLICK, 0, 0);
    SendMessageW(control("AddExcludeDir"), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(control("SearchDirList")), (StringList{fixture.work("music\\Jazz"), fixture.work("music\\Rock")}));
    EXPECT_EQ(Rows(control("ExcludeDirList")), StringList{fixture.work("music\\Rock")});

    // Remove takes out the selected row only; with none selected it does nothing.
    SendMessageW(control("RemoveDir"), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(control("SearchDirList")).size(), 2U);
    ClickRow(control("SearchDirList"), 0);
    SendMessageW(control("RemoveDir"), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(control("SearchDirList")), StringList{fixture.work("music\\Rock")});
    ClickRow(control("ExcludeDirList"), 0);
    SendMessageW(control("RemoveExcludeDir"), BM_CLICK, 0, 0);
    EXPECT_TRUE(Rows(control("ExcludeDirList")).empty());

    SendMessageW(control("AddExcludeDir"), BM_CLICK, 0, 0);
    SendMessageW(control("ClearSet"), BM_CLICK, 0, 0);
    EXPECT_TRUE(Rows(control("SearchDirList")).empty());
    EXPECT_TRUE(Rows(control("ExcludeDirList")).empty());
}

// A list whose rows an edit left as they were keeps its selected row, so that Remove takes out the row
// the user picked there; a list whose rows changed has none selected.
TEST_F(SetEditing, AnEditOfOneListKeepsTheSelectionOfTheOther)
{
    doubleClick(rowOf(dir2, L"music"));
    for (const wchar_t* name : {L"Jazz", L"Rock"}) {
        selectRow(dir2, rowOf(dir2, name));
        SendMessageW(control("AddDir"), BM_CLICK, 0, 0);
        SendMessageW(control("AddExcludeDir"), BM_CLICK, 0, 0);
    }
    ClickRow(control("SearchDirList"), 0);
    SendMessageW(control("AddExcludeDir"), BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(control("SearchDirList"), LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(control("ExcludeDirList"), LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessageW(control("RemoveDir"), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(control("SearchDirList")), StringList{fixture.work("music\\Rock")});

    ClickRow(control("ExcludeDirList"), 1);
    SendMessageW(control("AddDir"), BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(control("SearchDirList"), LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessageW(control("RemoveExcludeDir"), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(control("ExcludeDirList")), (StringList{fixture.work("music\\Jazz"), fixture.work("music\\Rock")}));
}

// Adding at the end keeps the selected row, so that Remove then takes out the row the user picked;
// removing it, clearing and loading a set leave none selected.
TEST_F(SetEditing, TheSelectionFollowsTheListBoxRule)
{
    const std::string set = fixture.tree().write("set.vtl", " 2 \r\nC:\\a\r\nC:\\b\r\n 2 \r\nC:\\x\r\nC:\\y\r\n");
    std::wstring answer = Widen(set);
    fileDialog = [&answer](OPENFILENAMEW& request, SetFileDialog::Kind) {
        answer.copy(request.lpstrFile, answer.size());
        request.lpstrFile[answer.size()] = L'\0';
        return true;
    };
    SendMessageW(control("LoadSet"), BM_CLICK, 0, 0);
    const std::string work = fixture.work();
    for (const auto& [listName, addName, removeName] : {std::tuple{"SearchDirList", "AddDir", "RemoveDir"},
             std::tuple{"ExcludeDirList", "AddExcludeDir", "RemoveExcludeDir"}}) {
        HWND list = control(listName);
        const StringList before = Rows(list);
        ASSERT_EQ(before.size(), 2U) << listName;
        ClickRow(list, 0);
        SendMessageW(control(addName), BM_CLICK, 0, 0);
        EXPECT_EQ(Rows(list), (StringList{before[0], before[1], work})) << listName;
        EXPECT_EQ(SelectedRow(list), 0) << listName;
        SendMessageW(control(removeName), BM_CLICK, 0, 0);
        EXPECT_EQ(Rows(list), (StringList{before[1], work})) << listName;
        EXPECT_EQ(SelectedRow(list), -1) << listName;
    }
    ClickRow(control("SearchDirList"), 1);
    ClickRow(control("ExcludeDirList"), 0);
    SendMessageW(control("ClearSet"), BM_CLICK, 0, 0);
    EXPECT_EQ(SelectedRow(control("SearchDirList")), -1);
    EXPECT_EQ(SelectedRow(control("ExcludeDirList")), -1);

    SendMessageW(control("LoadSet"), BM_CLICK, 0, 0);
    ClickRow(control("SearchDirList"), 1);
    ClickRow(control("ExcludeDirList"), 1);
    SendMessageW(control("LoadSet"), BM_CLICK, 0, 0); // the same rows, filled anew
    EXPECT_EQ(Rows(control("SearchDirList")), (StringList{"C:\\a", "C:\\b"}));
    EXPECT_EQ(SelectedRow(control("SearchDirList")), -1);
    EXPECT_EQ(SelectedRow(control("ExcludeDirList")), -1);
    SendMessageW(control("RemoveDir"), BM_CLICK, 0, 0);
    SendMessageW(control("RemoveExcludeDir"), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(control("SearchDirList")), (StringList{"C:\\a", "C:\\b"}));
    EXPECT_EQ(Rows(control("ExcludeDirList")), (StringList{"C:\\x", "C:\\y"}));
}

// Another drive opens at its top (wine's z: is the root of the host's file system, which always
// opens); the working directory's drive opens at the working directory.
TEST_F(SetEditing, Drive1OpensTheBrowserOnTheChosenDrive)
{
    const StringList drives = platform::BrowsableDrives();
    ASSERT_EQ(drives.back(), "Z:\\");
    ASSERT_EQ(drives.front(), "C:\\");
    EXPECT_EQ(SendMessageW(drive1, CB_GETCURSEL, 0, 0), 0);
    SetFocus(drive1);
    PressKey(VK_END); // a closed drop-down list changes its choice with the keys
    EXPECT_EQ(SendMessageW(drive1, CB_GETCURSEL, 0, 0), static_cast<LRESULT>(drives.size() - 1));
    const std::vector<std::wstring> rows = ShownRows(dir2);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), L"Z:\\");
    EXPECT_EQ(SendMessageW(dir2, LB_GETCURSEL, 0, 0), 0);
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"tmp"), rows.end());

    PressKey(VK_HOME);
    EXPECT_EQ(ShownRows(dir2), browserRows(fixture.work(), {L"alpha", L"music", L"Zeta"}));
}

// The dialogs as the window asks for them: the filters with the second preselected, no overwrite
// question, no extension added, the last file offered again.
TEST_F(SetEditing, LoadSetAndSaveSetUseTheCommonDialogs)
{
    std::vector<std::wstring> offered;
    std::wstring answer;
    fileDialog = [&](OPENFILENAMEW& request, SetFileDialog::Kind) {
        constexpr wchar_t kFilters[] = L"All Files (*.*)\0*.*\0Vantoli Sets(*.vtl)\0*.vtl\0"; // and one more NUL
        EXPECT_EQ(std::wstring(request.lpstrFilter, std::size(kFilters)), std::wstring(kFilters, std::size(kFilters)));
        EXPECT_EQ(request.nFilterIndex, 2U);
        EXPECT_EQ(request.Flags & (OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT | OFN_NOCHANGEDIR), 0U);
        EXPECT_EQ(request.lpstrDefExt, nullptr);
        EXPECT_EQ(request.hwndOwner, window->hwnd());
        offered.emplace_back(request.lpstrFile);
        answer.copy(request.lpstrFile, answer.size());
        request.lpstrFile[answer.size()] = L'\0';
        return !answer.empty();
    };
    selectRow(dir2, rowOf(dir2, L"music"));
    SendMessageW(control("AddDir"), BM_CLICK, 0, 0);

    const std::string saved = fixture.work("mine");
    answer = Widen(saved);
    SendMessageW(control("SaveSet"), BM_CLICK, 0, 0);
    EXPECT_EQ(ReadBytes(saved), " 1 \r\n" + fixture.work("music") + "\r\n 0 \r\n");

    fixture.tree().write("other.vtl", " 0 \r\n 1 \r\nC:\\out\r\n");
    answer = Widen(fixture.tree().path("other.vtl"));
    SendMessageW(control("LoadSet"), BM_CLICK, 0, 0);
    EXPECT_TRUE(Rows(control("SearchDirList")).empty());
    EXPECT_EQ(Rows(control("ExcludeDirList")), StringList{"C:\\out"});

    answer.clear(); // Cancel
    SendMessageW(control("LoadSet"), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(control("ExcludeDirList")), StringList{"C:\\out"});

    EXPECT_EQ(dialogsAsked,
        (std::vector<SetFileDialog::Kind>{
            SetFileDialog::Kind::Save, SetFileDialog::Kind::Open, SetFileDialog::Kind::Open}));
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"", Widen(saved), Widen(fixture.tree().path("other.vtl"))}));
}

// The dialog's answer is taken whole, also where the ANSI code page has no form for it: the set is
// saved under that very name. UTF-16 that names no file (a lone surrogate) is as Cancel.
TEST_F(SetEditing, ADialogAnswerIsTheVeryFileNamedAndOneThatIsNoTextIsCancel)
{
    std::wstring answer;
    fileDialog = [&](OPENFILENAMEW& request, SetFileDialog::Kind) {
        answer.copy(request.lpstrFile, answer.size());
        request.lpstrFile[answer.size()] = L'\0';
        return true;
    };
    const auto entries = [this] { return vantoli::testing::NamesIn(fixture.work()); };
    const StringList before = entries();
    answer = Widen(fixture.work()) + L"\\\xd800.vtl";
    SendMessageW(control("SaveSet"), BM_CLICK, 0, 0);
    EXPECT_EQ(entries(), before);

    answer = Widen(fixture.work()) + L"\\\u65e5\u672c.vtl";
    SendMessageW(control("SaveSet"), BM_CLICK, 0, 0);
    StringList after = before;
    after.push_back("\xe6\x97\xa5\xe6\x9c\xac.vtl");
    EXPECT_EQ(entries(), after);
    const HANDLE saved = CreateFileW(answer.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(saved, INVALID_HANDLE_VALUE);
    char bytes[16] = {};
    DWORD got = 0;
    ReadFile(saved, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(saved);
    EXPECT_EQ(std::string(bytes, got), " 0 \r\n 0 \r\n");
    EXPECT_EQ(dialogsAsked.size(), 2U);
}

// The platform's own save dialog, answered in its file name box: a file that exists is replaced
// without a question.
TEST_F(SetEditing, TheRealSaveDialogReplacesAFileWithoutAsking)
{
    SetFileDialogAnswerer(nullptr);
    const std::string target = fixture.tree().write("work/existing.vtl", "old");
    std::function<void()> answer;
    int tries = 0;
    answer = [&] {
        HWND box = DialogOf(window->hwnd());
        if (box == nullptr && ++tries < 500) {
            Sleep(10);
            Later(answer);
            return;
        }
        ASSERT_NE(box, nullptr);
        // The file name box: an edit control, or the combo box holding one.
        HWND name = GetDlgItem(box, 0x47C); // cmb13
        if (name == nullptr) {
            name = GetDlgItem(box, 0x480); // edt1
        }
        SetWindowTextW(name, Widen(target).c_str());
        SendMessageW(box, WM_COMMAND, IDOK, 0);
    };
    selectRow(dir2, rowOf(dir2, L"music"));
    SendMessageW(control("AddDir"), BM_CLICK, 0, 0);
    Later(answer);
    SendMessageW(control("SaveSet"), BM_CLICK, 0, 0);
    EXPECT_EQ(ReadBytes(target), " 1 \r\n" + fixture.work("music") + "\r\n 0 \r\n");
}

} // namespace
} // namespace vantoli::win32::testing
