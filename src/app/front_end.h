#pragma once

#include "app/list_box_model.h"
#include "platform/string_list.h"

#include <optional>
#include <string>
#include <string_view>

namespace vantoli
{

// What Load Set and Save Set ask of the platform's common dialog.
struct SetFileDialog
{
    enum class Kind
    {
        Open,
        Save,
    };
    Kind kind = Kind::Open;
    std::string fileName; // offered again: the last file chosen in either dialog
};

// The set files' dialog filters, as the dialogs list them (description, pattern); the second is
// preselected. Neither dialog asks before overwriting or adds an extension.
struct FileFilter
{
    std::string_view description;
    std::string_view pattern;
};
inline constexpr FileFilter kSetFileFilters[] = {{"All Files (*.*)", "*.*"}, {"Vantoli Sets(*.vtl)", "*.vtl"}};
inline constexpr int kPreselectedSetFileFilter = 1;

// What only a front end can give the main window's rules: its dialogs, its message box, its event
// loop and its controls' texts. Once `pumpEvents` has answered false (the window is closing), the
// rules make no further call of it.
class FrontEnd
{
public:
    virtual ~FrontEnd() = default;

    // The chosen file's path as bytes; nothing on Cancel.
    virtual std::optional<std::string> askForSetFile(const SetFileDialog& dialog) = 0;
    // The modal message box: one OK button, the critical icon.
    virtual void showMessage(std::string_view title, std::string_view prompt) = 0;
    // Lets pending window events run; false when the window is closing.
    virtual bool pumpEvents() = 0;

    virtual void showPickEmCaption(std::string_view caption) = 0;
    // While held, a new caption of "Pick 'Em" need not be drawn until `repaintPickEmCaption` asks;
    // the release draws the caption set last. A front end whose repaints cost little may ignore both.
    virtual void holdPickEmRepaints(bool hold) { static_cast<void>(hold); }
    virtual void repaintPickEmCaption() { }
    // The two lists' rows and selected rows, after every change the rules make to them.
    virtual void showDirectoryLists(const ListBoxModel& searchDirList, const ListBoxModel& excludeDirList) = 0;
    virtual void showPlaylist(const StringList& playlist) = 0;
    virtual void showTotal(std::string_view total) = 0;

    // The texts the user types, read when the rules need them: the budget once the walk is over.
    virtual std::string budgetText() = 0;
    virtual std::string listNameText() = 0;
};

} // namespace vantoli
