#pragma once

#include "app/browser_model.h"
#include "platform/dir_listing.h"

#include <QListWidget>

#include <string>

namespace vantoli
{

// The directory browser: the open directory's ancestors from the root down, indented one step each,
// then its subdirectories, with folder icons. A click highlights an entry, a double click opens it;
// navigation keys only move the highlight, and a key that types a character is reported through
// `characterKey` (the window then opens the highlighted entry).
class DirBrowser : public QListWidget
{
    Q_OBJECT

public:
    explicit DirBrowser(QWidget* parent = nullptr);

    // Opens `dir` and highlights it. False, with nothing changed, when it cannot be listed.
    bool open(const std::string& dir);
    std::string path() const { return m_dirs.path(); }
    // The highlighted entry: -n .. -1 for the ancestors (-1 the open directory), 0 .. for the
    // subdirectories.
    int highlightedEntry() const;
    std::string highlightedPath() const { return m_dirs.entry(highlightedEntry()); }

signals:
    void characterKey(int KeyAscii);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();

    platform::SystemDirLister m_lister;
    BrowserModel m_dirs;
};

} // namespace vantoli
