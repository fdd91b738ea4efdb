/*
 * Gives each Form1 test its window and the means to prepare and read it. The constructor installs
 * the dialog hooks before a window exists, and their records fill as the test drives it. A session
 * has to be written before open(), whose window loads it; the list name can be set only after.
 */
#include "form1_fixture.h"
#include "app/control_tables.h"
#include "platform/random_source.h"
#include "sets/set_file.h"
#include "wide_text.h"

namespace vantoli::win32::testing
{

Form1Test::Form1Test()
{
    SetMessageBoxAnswerer([this](HWND, const std::wstring& title, const std::wstring& text, UINT type) {
        messages.push_back(title + L"|" + text);
        messageTypes.push_back(type);
    });
    SetFileDialogAnswerer([this](OPENFILENAMEW& request, SetFileDialog::Kind kind) {
        dialogsAsked.push_back(kind);
        return fileDialog && fileDialog(request, kind);
    });
}

Form1Test::~Form1Test()
{
    // The window goes first, while the hooks still answer; they capture this, so they are cleared
    // before the members they write to are gone.
    window.reset();
    Pump();
    SetMessageBoxAnswerer(nullptr);
    SetFileDialogAnswerer(nullptr);
}

void Form1Test::open()
{
    Form1Window::Setup setup;
    setup.sessionPath = SessionPathAtStart();
    setup.random = std::make_unique<platform::SeededRandom>(11);
    window = std::make_unique<Form1Window>(std::move(setup));
    ASSERT_NE(window->hwnd(), nullptr) << "no window: is there an X display?";
    window->show();
    Pump();
}

HWND Form1Test::control(std::string_view name) const
{
    HWND found = window->control(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

std::string Form1Test::focusedControl() const
{
    HWND focus = GetFocus();
    // Climbs to the window's direct child, so the edit inside Combo1 counts as Combo1; with the
    // focus elsewhere the climb ends at null.
    while (focus != nullptr && GetParent(focus) != window->hwnd()) {
        focus = GetParent(focus);
    }
    for (const ControlSpec& entry : Form1Controls()) {
        if (focus != nullptr && window->control(entry.name) == focus) {
            return std::string(entry.name);
        }
    }
    return {};
}

void Form1Test::writeSession(const StringList& searchDirs, const StringList& excludeDirs) const
{
    ASSERT_TRUE(SaveSetFile(fixture.work("session.vtl"), searchDirs, excludeDirs));
}

void Form1Test::useOwnListName() const
{
    SetWindowTextW(window->control("ListName"), Widen(fixture.listName()).c_str());
}

} // namespace vantoli::win32::testing
