#include "dialogs.h"
#include "wide_text.h"

#include <algorithm>
#include <vector>

namespace vantoli::win32
{

namespace
{

// Room for the longest path the wide calls take.
constexpr DWORD kFileNameUnits = 32768;

FileDialogAnswerer& fileDialogAnswerer()
{
    static FileDialogAnswerer answerer;
    return answerer;
}

MessageBoxAnswerer& messageBoxAnswerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

// The filters as the dialog takes them: description and pattern, each ended by a NUL, and a NUL after all.
std::wstring filterText()
{
    std::wstring text;
    for (const FileFilter& filter : kSetFileFilters) {
        text += Widen(filter.description);
        text += L'\0';
        text += Widen(filter.pattern);
        text += L'\0';
    }
    return text;
}

} // namespace

std::optional<std::string> AskForSetFile(HWND owner, const SetFileDialog& dialog)
{
    const std::wstring filters = filterText();
    std::vector<wchar_t> fileName(kFileNameUnits, L'\0');
    const std::wstring offered = Widen(dialog.fileName);
    offered.copy(fileName.data(), std::min<std::size_t>(offered.size(), kFileNameUnits - 1));

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = filters.c_str();
    request.nFilterIndex = kPreselectedSetFileFilter + 1; // counted from 1
    request.lpstrFile = fileName.data();
    request.nMaxFile = kFileNameUnits;
    // The dialog leaves the folder it ends in current, as the program always did; the session file
    // is kept by its full path for that reason.
    request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;

    bool chosen = false;
    if (fileDialogAnswerer()) {
        chosen = fileDialogAnswerer()(request, dialog.kind);
    } else if (dialog.kind == SetFileDialog::Kind::Open) {
        chosen = GetOpenFileNameW(&request) != FALSE;
    } else {
        chosen = GetSaveFileNameW(&request) != FALSE;
    }
    if (!chosen) {
        return std::nullopt;
    }
    fileName.back() = L'\0';
    return NarrowExactly(fileName.data());
}

void ShowErrorMessage(HWND owner, std::string_view title, std::string_view prompt)
{
    const std::wstring wideTitle = Widen(title);
    const std::wstring wideText = Widen(prompt);
    constexpr UINT kType = MB_ICONERROR | MB_OK;
    if (messageBoxAnswerer()) {
        messageBoxAnswerer()(owner, wideTitle, wideText, kType);
        return;
    }
    MessageBoxW(owner, wideText.c_str(), wideTitle.c_str(), kType);
}

void SetFileDialogAnswerer(FileDialogAnswerer answerer)
{
    fileDialogAnswerer() = std::move(answerer);
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    messageBoxAnswerer() = std::move(answerer);
}

} // namespace vantoli::win32
