#pragma once

#include "support/temp_tree.h"
#include "windows/qt/string_list_model.h"

#include <QByteArray>
#include <QFile>
#include <QListView>
#include <QString>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <string>

namespace vantoli::testing
{

// A window test's surroundings: HOME, the XDG configuration and the working directory in a fresh
// temporary folder, so that "session.vtl" and the Desktop playlist land there.
class WindowFixture
{
public:
    WindowFixture()
        : m_home("HOME", m_tree.dir("home"))
        , m_config("XDG_CONFIG_HOME", m_tree.dir("home/.config"))
        , m_oldDirectory(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_tree.dir("work"));
    }
    ~WindowFixture() { std::filesystem::current_path(m_oldDirectory); }
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    const TempTree& tree() const { return m_tree; }
    std::string work(std::string_view relative = {}) const
    {
        return relative.empty() ? m_tree.path("work") : m_tree.path("work/" + std::string(relative));
    }
    std::string playlistFile(std::string_view listName = "vantoli") const
    {
        return m_tree.path("home/Desktop/" + std::string(listName) + ".m3u");
    }

private:
    TempTree m_tree;
    ScopedEnv m_home;
    ScopedEnv m_config;
    std::filesystem::path m_oldDirectory;
};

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

} // namespace vantoli::testing
