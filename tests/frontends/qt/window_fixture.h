#pragma once

#include "frontends/qt/form1.h"
#include "frontends/qt/string_list_model.h"
#include "support/fake_desktop.h"
#include "support/temp_tree.h"

#include <QByteArray>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>

#include <string>

namespace vantoli::testing
{

// A window test's surroundings: HOME, the XDG configuration and the working directory in a fresh
// temporary folder, so that "session.vtl" and the Desktop playlist land there.
class WindowFixture
{
public:
    WindowFixture()
        : m_desktop(m_tree, "home/.config")
        , m_workingDirectory(m_tree.dir("work"))
    {
        m_tree.dir("home/.config");
    }
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    const TempTree& tree() const { return m_tree; }
    std::string work(std::string_view relative = {}) const
    {
        return relative.empty() ? m_tree.path("work") : m_tree.path("work/" + std::string(relative));
    }
    std::string playlistFile(std::string_view listName = "vantoli") const { return m_desktop.playlist(listName); }

private:
    TempTree m_tree;
    FakeDesktop m_desktop;
    ScopedWorkingDirectory m_workingDirectory;
};

// Opens a main window into `window` and waits until it has the keyboard; the test program stops when
// it never does, since every later step would type into nothing.
inline Form1* OpenWindow(QPointer<Form1>& window)
{
    window = new Form1;
    window->show();
    if (!QTest::qWaitForWindowActive(window)) {
        qFatal("the window was never activated");
    }
    return window;
}

// Closes the window, if it is still open, and waits until it is gone: closing deletes it.
inline void CloseWindow(const QPointer<Form1>& window)
{
    if (window) {
        window->close();
    }
    QTRY_VERIFY(window.isNull());
}

// A control of `window` by its name; the test stops when there is none.
template <typename Control> Control* control(const QWidget* window, const char* name)
{
    auto* found = window->findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control %s", name);
    }
    return found;
}

inline QString shown(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A list box's entries as the window holds them: bytes, which the display may not show exactly.
inline StringList rows(const QListView* list)
{
    const auto* model = qobject_cast<const StringListModel*>(list->model());
    return model != nullptr ? model->items() : StringList();
}

// Clicks a row of a list box, as the user selects it.
inline void ClickRow(QListView* list, int row)
{
    const QRect place = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
}

// The selected row of a list box, -1 for none: its selection, not its current row.
inline int SelectedRow(const QListView* list)
{
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

} // namespace vantoli::testing
