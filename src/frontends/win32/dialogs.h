#pragma once

#include "app/front_end.h"

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantoli::win32
{

// Load Set and Save Set: the common open or save dialog with the set files' filters, the second
// preselected, no overwrite question and no extension added. The chosen path as bytes; nothing on
// Cancel, and nothing for a path that is not valid UTF-16 (no UTF-8 path could name it).
std::optional<std::string> AskForSetFile(HWND owner, const SetFileDialog& dialog);

// The message box of the list-name rule: the error icon and one OK button.
void ShowErrorMessage(HWND owner, std::string_view title, std::string_view prompt);

// Test hooks: while set, they answer in place of the dialogs, with the request as the dialog would
// get it (the answerer fills in the file name and returns whether OK was pressed), or the message box
// (its owner, title, text and flags). Empty answerers bring the platform's own dialogs back.
using FileDialogAnswerer = std::function<bool(OPENFILENAMEW& request, SetFileDialog::Kind kind)>;
using MessageBoxAnswerer
    = std::function<void(HWND owner, const std::wstring& title, const std::wstring& text, UINT type)>;
void SetFileDialogAnswerer(FileDialogAnswerer answerer);
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

} // namespace vantoli::win32
