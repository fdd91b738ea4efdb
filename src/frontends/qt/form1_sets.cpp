#include "app/browser_rules.h"
#include "frontends/qt/dir_browser.h"
#include "frontends/qt/file_dialog.h"
#include "frontends/qt/form1.h"
#include "frontends/qt/string_list_model.h"
#include "platform/browsable_drives.h"

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>

namespace vantoli
{

namespace
{

constexpr int kDrivePathRole = Qt::UserRole;

std::string drivePath(const QComboBox* drives, int index)
{
    return drives->itemData(index, kDrivePathRole).toByteArray().toStdString();
}

StringList drivesOf(const QComboBox* drives)
{
    StringList paths;
    for (int i = 0; i < drives->count(); ++i) {
        paths.push_back(drivePath(drives, i));
    }
    return paths;
}

int selectedRow(const QListView* list)
{
    // Its selection, not its current index, which Qt moves on by itself after a removal.
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

// The rows and the selected row the rules hand a list box; a list whose rows stay keeps its place.
void showListBox(QListView* view, StringListModel* rows, const ListBoxModel& list)
{
    if (rows->items() != list.items()) {
        rows->assign(list.items());
    }
    const QModelIndex selected = rows->index(list.selected(), 0);
    if (selected.isValid()) {
        view->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    } else {
        view->selectionModel()->clearSelection();
    }
}

} // namespace

void Form1::openCurrentDirectory()
{
    const StringList drives = platform::BrowsableDrives();
    const QSignalBlocker quiet(Drive1); // the drive change rule is for the user's changes
    for (const std::string& drive : drives) {
        Drive1->addItem(QFile::decodeName(QByteArray::fromStdString(drive)), QByteArray::fromStdString(drive));
    }
    const std::string drive = OpenBrowserAtStart([this](const std::string& dir) { return Dir2->open(dir); }, drives);
    Drive1->setCurrentIndex(Drive1->findData(QByteArray::fromStdString(drive)));
}

void Form1::LoadSet_Click()
{
    m_rules->LoadSet_Click();
}

void Form1::SaveSet_Click()
{
    m_rules->SaveSet_Click();
}

void Form1::RemoveDir_Click()
{
    m_rules->RemoveDir_Click();
}

void Form1::RemoveExcludeDir_Click()
{
    m_rules->RemoveExcludeDir_Click();
}

// The user's selection goes to the rules, which keep it by the list box's rule and hand it back.
void Form1::bindListSelections()
{
    connect(SearchDirList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { m_rules->selectSearchDir(selectedRow(SearchDirList)); });
    connect(ExcludeDirList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { m_rules->selectExcludeDir(selectedRow(ExcludeDirList)); });
}

// Every key that types a character opens the highlighted entry; a directory that cannot be opened
// leaves the browser where it was.
void Form1::Dir2_KeyPress(int)
{
    Dir2->open(Dir2->highlightedPath());
}

void Form1::Drive1_Change()
{
    if (Drive1->currentIndex() < 0) {
        return;
    }
    OpenBrowserOnDrive([this](const std::string& dir) { return Dir2->open(dir); },
        drivePath(Drive1, Drive1->currentIndex()), drivesOf(Drive1));
}

std::optional<std::string> Form1::askForSetFile(const SetFileDialog& dialog)
{
    return FileDialog::show(this, dialog);
}

void Form1::showDirectoryLists(const ListBoxModel& searchDirList, const ListBoxModel& excludeDirList)
{
    showListBox(SearchDirList, m_searchDirs, searchDirList);
    showListBox(ExcludeDirList, m_excludeDirs, excludeDirList);
}

} // namespace vantoli
