// Plays an agreement script through the Qt window, offscreen, driving its widgets with QtTest.
// Usage: agreement_qt_player SCRIPT TRANSCRIPT LIB OWN
// LIB is the fixture tree, OWN this front end's folder in it; the working directory is OWN/work, and
// HOME (with its Desktop) is the caller's to set.
#include "frontends/qt/file_dialog.h"
#include "frontends/qt/form1.h"
#include "frontends/qt/message_box.h"
#include "generation/walk_lister.h"
#include "platform/random_source.h"
#include "player.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <utility>

namespace vantoli::agreement
{
namespace
{

using vantoli::testing::control;
using vantoli::testing::rows;
using vantoli::testing::SelectedRow;

// Encodes a shown path as file-name bytes, undoing the decoding that made it displayable.
std::string bytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

// Holds at most one window at a time and reaches its controls by object name. The two answerers
// link the window's dialogs to the answer and message list kept in Player.
class QtPlayer : public Player
{
public:
    // The answerers belong to the dialog classes, not to a window, so they are set before the
    // first window opens. They capture `this`, so they must not outlive the player.
    QtPlayer()
    {
        MessageBox::setAnswerer([this](const QMessageBox& box) {
            noteMessage(box.windowTitle().toStdString(), box.text().toStdString());
            return QMessageBox::Ok;
        });
        FileDialog::setAnswerer([this](QFileDialog&) {
            // Left empty, this stands for Cancel.
            std::optional<QString> chosen;
            if (const std::optional<std::string> answer = takeDialogAnswer()) {
                chosen = QFile::decodeName(QByteArray::fromStdString(*answer));
            }
            return chosen;
        });
    }
    // The window closes while the answerers are still set, so a message shown during closing is
    // still noted. Only then are the callbacks that point at this object removed.
    ~QtPlayer() override
    {
        closeWindow();
        MessageBox::setAnswerer(nullptr);
        FileDialog::setAnswerer(nullptr);
    }
    // A copy would share the window, and its destructor would clear the answerers the original
    // still relies on.
    QtPlayer(const QtPlayer&) = delete;
    QtPlayer& operator=(const QtPlayer&) = delete;

    // The window is created without an owner because it deletes itself after closing. The fixed
    // seed and the name-ordered listings make a pick repeatable. Waiting for activation matters
    // because later steps depend on keyboard focus; a timeout there is reported as false.
    bool openWindow(std::uint64_t pickSeed) override
    {
        m_window = new Form1(std::make_unique<platform::SeededRandom>(pickSeed),
            [](const StringList& excludeDirs) { return MakeNameOrderLister(MakeWalkLister(excludeDirs)); });
        m_window->show();
        return QTest::qWaitForWindowActive(m_window);
    }

    // Does nothing when no window is left, so the destructor may call it after a script has
    // already closed the window. Deletion can come later than close(), so events run until the
    // QPointer turns null; the next window then starts with the old one gone. A window that
    // survives the wait ends the program.
    void closeWindow() override
    {
        if (m_window) {
            m_window->close();
            if (!QTest::qWaitFor([this] { return m_window.isNull(); })) {
                qFatal("the window was never deleted");
            }
        }
    }

    void clickRow(std::string_view list, int row) override
    {
        const auto [view, place] = rowPlace(list, row);
        // An item view receives its mouse events on the viewport, and the row's rectangle is in
        // viewport coordinates too.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    }

    void doubleClickRow(std::string_view list, int row) override
    {
        const auto [view, place] = rowPlace(list, row);
        // A user's double click begins with an ordinary click, so the row is already chosen when
        // the double-click event arrives.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    }

    void typeOnRow(std::string_view list, int row) override
    {
        clickRow(list, row);
        // The key goes to the view itself, unlike the mouse events. Both players press J, because
        // an item view may also take a letter as a search for a row, and a different letter could
        // then move the highlight differently.
        QTest::keyClick(control<QAbstractItemView>(m_window, std::string(list).c_str()), Qt::Key_J);
    }

    void click(std::string_view button) override
    {
        QTest::mouseClick(control<QPushButton>(m_window, std::string(button).c_str()), Qt::LeftButton);
    }

    void typeListName(std::string_view text) override
    {
        auto* listName = control<QLineEdit>(m_window, "ListName");
        QTest::mouseClick(listName, Qt::LeftButton);
        // Selecting everything and pressing Backspace empties the field first, so an empty `text`
        // still erases the old name.
        listName->selectAll();
        QTest::keyClick(listName, Qt::Key_Backspace);
        QTest::keyClicks(listName, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }

    // Some control must already have the focus, for example ListName after typeListName.
    void pressTab() override { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    void chooseBudget(int choice) override
    {
        auto* combo = control<QComboBox>(m_window, "Combo1");
        combo->setCurrentIndex(choice);
    }

    WindowState state() override
    {
        WindowState shown;
        const auto* browser = control<QListWidget>(m_window, "Dir2");
        for (int row = 0; row < browser->count(); ++row) {
            // Rows of Dir2 are paths, so they are encoded as file names; the text fields below are
            // taken as UTF-8.
            shown.browserRows.push_back(bytes(browser->item(row)->text()));
        }
        shown.browserCurrent = browser->currentRow();
        const auto* searchDirs = control<QListView>(m_window, "SearchDirList");
        const auto* excludeDirs = control<QListView>(m_window, "ExcludeDirList");
        shown.searchDirs = rows(searchDirs);
        shown.excludeDirs = rows(excludeDirs);
        shown.selectedSearchDir = SelectedRow(searchDirs);
        shown.selectedExcludeDir = SelectedRow(excludeDirs);
        shown.playlist = rows(control<QListView>(m_window, "List1"));
        shown.total = control<QLineEdit>(m_window, "finalSize")->text().toStdString();
        shown.listName = control<QLineEdit>(m_window, "ListName")->text().toStdString();
        shown.budget = control<QComboBox>(m_window, "Combo1")->currentText().toStdString();
        shown.caption = control<QPushButton>(m_window, "PickEm")->text().toStdString();
        return shown;
    }

    std::string playlistFile(std::string_view listName) override
    {
        return std::string(std::getenv("HOME")) + "/Desktop/" + std::string(listName) + ".m3u";
    }

    std::optional<std::string> readText(const std::string& path) override { return vantoli::testing::ReadBytes(path); }

    void removeFile(const std::string& path) override
    {
        // The error is dropped, so removing a file that does not exist is not a failure.
        std::error_code error;
        std::filesystem::remove(path, error);
    }

private:
    // Finds the view and the rectangle of an existing row. Scrolling comes first, since visualRect
    // depends on the scroll position and a row out of sight would give a point outside the
    // viewport.
    std::pair<QAbstractItemView*, QRect> rowPlace(std::string_view list, int row)
    {
        auto* view = control<QAbstractItemView>(m_window, std::string(list).c_str());
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        return {view, view->visualRect(index)};
    }

    // Turns null by itself when the window is deleted, which is what closeWindow waits for.
    QPointer<Form1> m_window;
};

} // namespace
} // namespace vantoli::agreement

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: agreement_qt_player SCRIPT TRANSCRIPT LIB OWN\n");
        return 2;
    }
    char programName[] = "agreement_qt_player";
    // Qt gets an argument list of its own, so it never reads the script's paths as options. The
    // arrays and the count must live as long as `app`, which keeps referring to them.
    char* arguments[] = {programName, nullptr};
    int argumentCount = 1;
    QApplication app(argumentCount, arguments);
    const vantoli::agreement::PathMap paths(argv[3], argv[4], '/');
    // This comes before the script is opened, so relative SCRIPT and TRANSCRIPT paths are resolved
    // from OWN/work, not from the caller's directory.
    std::filesystem::current_path(paths.native("<own>/work"));
    // Declared after `app` and so destroyed before it: the window closes while the application
    // object still exists.
    vantoli::agreement::QtPlayer player;
    return vantoli::agreement::PlayScript(player, paths, argv[1], argv[2]);
}
