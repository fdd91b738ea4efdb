#include "platform/browsable_drives.h"
#include "platform/path_rules.h"
#include "sets/set_file.h"
#include "windows/dir_browser.h"
#include "windows/form1.h"
#include "windows/string_list_model.h"

#include <QComboBox>
#include <QFile>
#include <QListView>

#include <filesystem>
#include <system_error>

namespace vantoli
{

namespace
{

constexpr int kDrivePathRole = Qt::UserRole;

std::string currentDirectory()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.string();
}

std::string drivePath(const QComboBox* drives, int index)
{
    return drives->itemData(index, kDrivePathRole).toByteArray().toStdString();
}

// The selected row of a list box, or -1: its selection, not its current index, which Qt moves on
// by itself after a removal.
int selectedRow(const QListView* list)
{
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void removeSelected(QListView* list, StringListModel* model)
{
    const int row = selectedRow(list);
    if (row < 0) {
        return;
    }
    model->removeAt(row);
    list->clearSelection();
}

void addDirectory(StringListModel* model, const std::string& dir)
{
    // A set file holds one entry a line.
    if (!dir.empty() && platform::FitsOnOneLine(dir)) {
        model->append(dir);
    }
}

} // namespace

// The drive list and the browser start at the process's current directory.
void Form1::openCurrentDirectory()
{
    const StringList drives = platform::BrowsableDrives();
    for (const std::string& drive : drives) {
        Drive1->addItem(QFile::decodeName(QByteArray::fromStdString(drive)), QByteArray::fromStdString(drive));
    }
    const std::string current = currentDirectory();
    Drive1->setCurrentIndex(Drive1->findData(QByteArray::fromStdString(platform::DriveOf(current, drives))));
    if (!Dir2->open(current) && Drive1->currentIndex() >= 0) {
        Dir2->open(drivePath(Drive1, Drive1->currentIndex()));
    }
}

void Form1::ClearSet_Click()
{
    m_searchDirs->clear();
    m_excludeDirs->clear();
}

void Form1::LoadSet_Click()
{
    const std::optional<std::string> path = CommonDialog1.showOpen(this);
    if (!path) {
        return;
    }
    StringList searchDirs = m_searchDirs->items();
    StringList excludeDirs = m_excludeDirs->items();
    if (LoadSetFile(*path, searchDirs, excludeDirs) != SetLoad::Missing) {
        m_searchDirs->assign(std::move(searchDirs));
        m_excludeDirs->assign(std::move(excludeDirs));
    }
}

void Form1::SaveSet_Click()
{
    if (const std::optional<std::string> path = CommonDialog1.showSave(this)) {
        SaveSetFile(*path, m_searchDirs->items(), m_excludeDirs->items());
    }
}

// Every key that types a character opens the highlighted entry; a directory that cannot be opened
// leaves the browser where it was.
void Form1::Dir2_KeyPress(int)
{
    Dir2->open(Dir2->highlightedPath());
}

// The browser opens the selected drive at the current directory when that lies on it, else at the
// drive's top; a drive that cannot be opened leaves the browser where it was.
void Form1::Drive1_Change()
{
    if (Drive1->currentIndex() < 0) {
        return;
    }
    const std::string drive = drivePath(Drive1, Drive1->currentIndex());
    const std::string current = currentDirectory();
    StringList drives;
    for (int i = 0; i < Drive1->count(); ++i) {
        drives.push_back(drivePath(Drive1, i));
    }
    if (platform::DriveOf(current, drives) == drive && Dir2->open(current)) {
        return;
    }
    Dir2->open(drive);
}

void Form1::AddDir_Click()
{
    addDirectory(m_searchDirs, Dir2->highlightedPath());
}

void Form1::RemoveDir_Click()
{
    removeSelected(SearchDirList, m_searchDirs);
}

void Form1::AddExcludeDir_Click()
{
    addDirectory(m_excludeDirs, Dir2->highlightedPath());
}

void Form1::RemoveExcludeDir_Click()
{
    removeSelected(ExcludeDirList, m_excludeDirs);
}

} // namespace vantoli
