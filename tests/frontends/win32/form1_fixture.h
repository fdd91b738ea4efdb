#pragma once

#include "dialogs.h"
#include "form1_window.h"
#include "win32_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantoli::win32::testing
{

// A Form1 test: its surroundings, the window once opened, and hooks that answer the message box
// (recording what it was asked) and the set file dialogs (through `fileDialog`, Cancel when unset).
class Form1Test : public ::testing::Test
{
protected:
    Form1Test();
    ~Form1Test() override;

    // Opens the window as the program does, with a fixed seed; the test stops when there is no window
    // (wine makes none without a display).
    void open();
    HWND control(std::string_view name) const;
    // The name of the control that holds the focus (the combo box for its edit), empty for none.
    std::string focusedControl() const;
    // The set the next window loads, through its session file.
    void writeSession(const StringList& searchDirs, const StringList& excludeDirs = {}) const;
    // The list name is the fixture's own, so that the playlist never meets another test's.
    void useOwnListName() const;

    WindowFixture fixture;
    std::unique_ptr<Form1Window> window;
    std::vector<std::wstring> messages; // "title|text" of each message box
    std::vector<UINT> messageTypes;
    std::function<bool(OPENFILENAMEW&, SetFileDialog::Kind)> fileDialog;
    std::vector<SetFileDialog::Kind> dialogsAsked;
};

} // namespace vantoli::win32::testing
