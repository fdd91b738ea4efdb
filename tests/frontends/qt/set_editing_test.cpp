/*
 * Drives the Form1 window with simulated clicks and key presses and checks how its directory
 * browser, search list and exclude list react. Each test gets its own directory tree from init(),
 * opens a window, acts on the controls and compares list rows, paths or bytes on disk with what it
 * expects. File dialogs are answered in advance through a hook that also records how each dialog
 * was set up. State passes from one window to the next through session.vtl, so a test that needs
 * filled lists from the start writes that file before opening the window.
 */
#include "frontends/qt/dir_browser.h"
#include "frontends/qt/file_dialog.h"
#include "frontends/qt/form1.h"
#include "frontends/qt/string_list_model.h"
#include "sets/set_file.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>

using vantoli::DirBrowser;
using vantoli::FileDialog;
using vantoli::Form1;
using vantoli::StringList;
using namespace vantoli::testing;

namespace
{

// Reads the visible text of each row, top to bottom, and encodes it the way Qt encodes file names,
// so that it compares byte for byte with the std::string paths used by the tests.
StringList browserEntries(const DirBrowser* browser)
{
    StringList entries;
    for (int row = 0; row < browser->count(); ++row) {
        entries.push_back(QFile::encodeName(browser->item(row)->text()).toStdString());
    }
    return entries;
}

// What a file dialog was set up with, as the test hook saw it.
struct DialogSeen
{
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList shownFilters;
    // Stays at -1 when the dialog's type box cannot be found, which no valid index equals, so a
    // comparison with a real index fails instead of passing by chance.
    int shownFilter = -1;
    QStringList patterns;
    QStringList allFilesPatterns; // once "All Files (*.*)" is chosen
    QStringList selectedFiles;
    bool confirmsOverwrite = true;
    QString defaultSuffix;
};

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. Four names are treated
// differently: init() and cleanup() run around each test and each data row, and a slot ending in
// _data fills the table for the test of the same name.
class SetEditingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void browserStartsAtTheCurrentDirectory();
    void addTwiceGivesTwoEqualEntries();
    void addTakesTheHighlightedAncestorOrRoot();
    void addToBothLists();
    void addRefusesAPathThatCannotStandOnOneLine();
    void removeTheSecondOfThree();
    void removeWithNothingSelected();
    void theSelectionFollowsTheListBoxRule();
    void clearSetLeavesTheRestAlone();
    void keysInTheBrowser_data();
    void keysInTheBrowser();
    void doubleClickOpens();
    void aDirectoryThatCannotBeOpenedLeavesTheBrowser();
    void openingShowsTheAncestors();
    void longNamesFitTheWidth();
    void driveChange();
    void aDriveThatCannotBeOpenedLeavesTheBrowser();

    void saveSetAndLoadSetThroughTheDialog();
    void cancelChangesNothing();
    void windowHasTheKeyboardBackAfterTheDialog();
    void loadSetOfMissingOrDamagedFiles();
    void sessionWrittenOnCloseAndReadAtNextStart();

private:
    Form1* openWindow() { return OpenWindow(m_window); }
    // The controls are looked up anew on each call, so a test may close the window and open
    // another without keeping a pointer into the old one.
    DirBrowser* browser() const { return control<DirBrowser>(m_window, "Dir2"); }
    QPushButton* button(const char* name) const { return control<QPushButton>(m_window, name); }
    QListView* list(const char* name) const { return control<QListView>(m_window, name); }
    // Answers the next file dialogs with `answers`, front first, and records what each one showed.
    void answerDialogs(QList<std::optional<QString>> answers);

    // Must exist before a window is opened and outlive it, because the window reads its session
    // file at the start and writes it on closing.
    std::unique_ptr<WindowFixture> m_fixture;
    // A QPointer turns null by itself when the window is destroyed, so it never dangles between
    // two windows of one test.
    QPointer<Form1> m_window;
    // One entry for each answered dialog, in the order shown. It is emptied in init(), so index 0
    // is the first dialog of the running test.
    QList<DialogSeen> m_dialogs;
};

// Lays out the tree the other tests count on: three visible subdirectories, one hidden directory
// and one file in the working directory. The mixed case matters, since plain byte order would give
// Jazz, Rock, blues, while the browser is expected to show blues, Jazz, Rock. Adding a name here
// shifts the row offsets and the entry count that several tests use.
void SetEditingTest::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->tree().dir("work/Rock/70s");
    m_fixture->tree().dir("work/blues");
    m_fixture->tree().dir("work/Jazz");
    m_fixture->tree().dir("work/.hidden");
    m_fixture->tree().file("work/song.mp3", 10);
    m_dialogs.clear();
}

void SetEditingTest::cleanup()
{
    // The order counts. The hook holds a pointer to this object and goes first, then the window
    // closes while its working directory is still there for the session file, and the fixture goes
    // last.
    FileDialog::setAnswerer(nullptr);
    CloseWindow(m_window);
    m_fixture.reset();
}

void SetEditingTest::answerDialogs(QList<std::optional<QString>> answers)
{
    // The lambda is mutable because it owns its copy of the answers and takes one off the front
    // for each dialog. Calling answerDialogs() again replaces the hook along with any answers left
    // in it, but keeps the records made so far.
    FileDialog::setAnswerer([this, answers](QFileDialog& dialog) mutable {
        DialogSeen seen;
        seen.mode = dialog.acceptMode();
        // Read before the filter is switched below, so that the record shows the selection the
        // dialog came up with.
        seen.selectedFiles = dialog.selectedFiles();
        // This is the object name Qt gives the type box inside its own, non-native file dialog.
        // The file system model found next holds the patterns really applied to the listing, as
        // opposed to the filter text shown to the user.
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        const auto* files = dialog.findChild<QFileSystemModel*>();
        if (types != nullptr && files != nullptr) {
            for (int i = 0; i < types->count(); ++i) {
                seen.shownFilters.append(types->itemText(i));
            }
            seen.shownFilter = types->currentIndex();
            // The patterns of the preselected filter must be copied before the next call selects
            // the first filter, since that call overwrites them in the model.
            seen.patterns = files->nameFilters();
            dialog.selectNameFilter(dialog.nameFilters().constFirst());
            seen.allFilesPatterns = files->nameFilters();
        }
        // The Qt option is phrased as a negative, so it is turned round here.
        seen.confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        seen.defaultSuffix = dialog.defaultSuffix();
        m_dialogs.append(seen);
        // Running out of answers counts as a cancelled dialog, the same as an explicit nullopt.
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    });
}

void SetEditingTest::browserStartsAtTheCurrentDirectory()
{
    openWindow();
    const std::string work = m_fixture->work();
    QCOMPARE(browser()->path(), work);
    // The highlighted entry is counted among the subdirectories: 0 is the first one, and -1 means
    // the highlight is on the open directory or on an ancestor.
    QCOMPARE(browser()->highlightedEntry(), -1);
    QCOMPARE(browser()->highlightedPath(), work);

    // The ancestors from the root down, the open directory last, then its subdirectories by name;
    // hidden directories and files are not shown.
    StringList expected;
    const std::filesystem::path workPath(work);
    // Iterating over an absolute path yields the root first and then one name per level:
    // /tmp/x/work gives "/", "tmp", "x" and "work".
    for (const auto& part : workPath) {
        expected.push_back(part.string());
    }
    expected.insert(expected.end(), {"blues", "Jazz", "Rock"});
    QCOMPARE(browserEntries(browser()), expected);
    // Three subdirectories follow the open directory, so its row is the size less four. With
    // /tmp/x/work there are 4 + 3 = 7 entries and the current row is 3.
    QCOMPARE(browser()->currentRow(), static_cast<int>(expected.size()) - 4);

    auto* drives = control<QComboBox>(m_window, "Drive1");
    QVERIFY(drives->count() > 0);
    QCOMPARE(drives->itemText(0), QStringLiteral("/"));
    // An rfind that may only match at position 0 is a test for a prefix: the drive chosen at the
    // start has to be one that contains the working directory.
    QVERIFY(work.rfind(QFile::encodeName(drives->currentText()).toStdString(), 0) == 0);
}

// Duplicates are kept as separate entries, and adding to the search list does not touch the
// exclude list.
void SetEditingTest::addTwiceGivesTwoEqualEntries()
{
    openWindow();
    QTest::mouseClick(button("AddDir"), Qt::LeftButton);
    QTest::mouseClick(button("AddDir"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")), (StringList{m_fixture->work(), m_fixture->work()}));
    QCOMPARE(rows(list("ExcludeDirList")), StringList());
}

void SetEditingTest::addTakesTheHighlightedAncestorOrRoot()
{
    openWindow();
    const int ancestors = browser()->currentRow() + 1;
    // With n ancestors, counting the open directory, the parent is on row n - 2. At least three
    // are needed so that this row differs from the root on row 0; otherwise the first two presses
    // would add the same path.
    QVERIFY(ancestors >= 3);
    browser()->setCurrentRow(ancestors - 2);
    QTest::mouseClick(button("AddDir"), Qt::LeftButton);
    browser()->setCurrentRow(0);
    QTest::mouseClick(button("AddDir"), Qt::LeftButton);
    browser()->setCurrentRow(ancestors + 1); // the second subdirectory, "Jazz"
    QTest::mouseClick(button("AddDir"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")),
        (StringList{std::filesystem::path(m_fixture->work()).parent_path().string(), "/", m_fixture->work("Jazz")}));
    QCOMPARE(browser()->path(), m_fixture->work()); // highlighting opened nothing
}

void SetEditingTest::addToBothLists()
{
    openWindow();
    QTest::mouseClick(button("AddDir"), Qt::LeftButton);
    QTest::mouseClick(button("AddExcludeDir"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")), StringList{m_fixture->work()});
    QCOMPARE(rows(list("ExcludeDirList")), StringList{m_fixture->work()});
}

// A set file holds one path per line, so a path with a line break in it would come back as two
// entries. Both Add buttons must leave such a path out.
void SetEditingTest::addRefusesAPathThatCannotStandOnOneLine()
{
    const std::string odd = m_fixture->tree().dir("work/two\nlines");
    openWindow();
    // The browser itself does open the directory, which shows that the refusal comes from the Add
    // buttons.
    QVERIFY(browser()->open(odd));
    QTest::mouseClick(button("AddDir"), Qt::LeftButton);
    QTest::mouseClick(button("AddExcludeDir"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")), StringList());
    QCOMPARE(rows(list("ExcludeDirList")), StringList());
}

void SetEditingTest::removeTheSecondOfThree()
{
    // Written before the window opens, because the lists are filled from the session file at the
    // start.
    QVERIFY(vantoli::SaveSetFile("session.vtl", {"/a", "/b", "/c"}, {"/x", "/y", "/z"}));
    openWindow();
    for (const auto& [listName, removeName] :
        {std::pair{"SearchDirList", "RemoveDir"}, std::pair{"ExcludeDirList", "RemoveExcludeDir"}}) {
        // The same steps run for both lists; rows 0 and 2 must survive, so /a, /b, /c becomes /a,
        // /c.
        QListView* entries = list(listName);
        const StringList before = rows(entries);
        ClickRow(entries, 1);
        QTest::mouseClick(button(removeName), Qt::LeftButton);
        QCOMPARE(rows(entries), (StringList{before[0], before[2]}));
        // The removal leaves nothing selected, so a second press removes nothing.
        QTest::mouseClick(button(removeName), Qt::LeftButton);
        QCOMPARE(rows(entries), (StringList{before[0], before[2]}));
    }
}

void SetEditingTest::removeWithNothingSelected()
{
    openWindow();
    QTest::mouseClick(button("RemoveDir"), Qt::LeftButton); // on an empty list
    QTest::mouseClick(button("RemoveExcludeDir"), Qt::LeftButton);
    QVERIFY(vantoli::SaveSetFile("set.vtl", {"/a", "/b"}, {"/x"}));
    answerDialogs({shown(m_fixture->work("set.vtl"))});
    QTest::mouseClick(button("LoadSet"), Qt::LeftButton);
    // In Qt the current index and the selection are separate. Making row 1 current also selects
    // it, and clearSelection() then drops the selection but keeps the index, which is the state
    // Remove must not act on.
    list("SearchDirList")->setCurrentIndex(list("SearchDirList")->model()->index(1, 0));
    list("SearchDirList")->clearSelection(); // a current entry that is not selected is no selection
    QTest::mouseClick(button("RemoveDir"), Qt::LeftButton);
    QTest::mouseClick(button("RemoveExcludeDir"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")), (StringList{"/a", "/b"}));
    QCOMPARE(rows(list("ExcludeDirList")), StringList{"/x"});
}

// Adding at the end keeps the selected row, so that Remove then takes out the row the user picked;
// removing it, clearing and loading a set leave none selected.
void SetEditingTest::theSelectionFollowsTheListBoxRule()
{
    QVERIFY(vantoli::SaveSetFile("session.vtl", {"/a", "/b"}, {"/x", "/y"}));
    QVERIFY(vantoli::SaveSetFile("set.vtl", {"/a", "/b"}, {"/x", "/y"}));
    openWindow();
    const std::string work = m_fixture->work();
    for (const auto& [listName, addName, removeName] : {std::tuple{"SearchDirList", "AddDir", "RemoveDir"},
             std::tuple{"ExcludeDirList", "AddExcludeDir", "RemoveExcludeDir"}}) {
        QListView* entries = list(listName);
        const StringList before = rows(entries);
        // Traced for the search list: /a is selected in /a, /b; Add gives /a, /b, work with row 0
        // still selected; Remove then takes /a and leaves /b, work.
        ClickRow(entries, 0);
        QTest::mouseClick(button(addName), Qt::LeftButton);
        QCOMPARE(rows(entries), (StringList{before[0], before[1], work}));
        QCOMPARE(SelectedRow(entries), 0);
        QTest::mouseClick(button(removeName), Qt::LeftButton);
        QCOMPARE(rows(entries), (StringList{before[1], work}));
        QCOMPARE(SelectedRow(entries), -1);
    }
    // An edit of one list leaves the other's selection.
    ClickRow(list("SearchDirList"), 1);
    QTest::mouseClick(button("AddExcludeDir"), Qt::LeftButton);
    QCOMPARE(SelectedRow(list("SearchDirList")), 1);
    // Both lists have a selection at this point, so the two checks after ClearSet really show that
    // it was dropped.
    ClickRow(list("ExcludeDirList"), 0);
    QTest::mouseClick(button("ClearSet"), Qt::LeftButton);
    QCOMPARE(SelectedRow(list("SearchDirList")), -1);
    QCOMPARE(SelectedRow(list("ExcludeDirList")), -1);

    answerDialogs({shown(m_fixture->work("set.vtl"))});
    QTest::mouseClick(button("LoadSet"), Qt::LeftButton);
    // Rows are selected in both lists before the second load, so that there is a selection for it
    // to drop. The rows are equal before and after, so only the selection can tell the refill
    // apart from no change.
    ClickRow(list("SearchDirList"), 1);
    ClickRow(list("ExcludeDirList"), 1);
    answerDialogs({shown(m_fixture->work("set.vtl"))});
    QTest::mouseClick(button("LoadSet"), Qt::LeftButton); // the same rows, filled anew
    QCOMPARE(rows(list("SearchDirList")), (StringList{"/a", "/b"}));
    QCOMPARE(SelectedRow(list("SearchDirList")), -1);
    QCOMPARE(SelectedRow(list("ExcludeDirList")), -1);
    QTest::mouseClick(button("RemoveDir"), Qt::LeftButton);
    QTest::mouseClick(button("RemoveExcludeDir"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")), (StringList{"/a", "/b"}));
    QCOMPARE(rows(list("ExcludeDirList")), (StringList{"/x", "/y"}));
}

void SetEditingTest::clearSetLeavesTheRestAlone()
{
    // Only Jazz is searched, so this file of 100 bytes is the one pick, and song.mp3 in the
    // directory above stays out of the result and the total.
    m_fixture->tree().file("work/Jazz/tune.mp3", 100);
    QVERIFY(vantoli::SaveSetFile("session.vtl", {m_fixture->work("Jazz")}, {"/x"}));
    // Taken before the window opens, to show at the end that ClearSet empties the lists on screen
    // without rewriting the session file.
    const auto sessionBefore = ReadBytes("session.vtl");
    openWindow();
    QTest::mouseClick(button("PickEm"), Qt::LeftButton);
    control<QLineEdit>(m_window, "ListName")->setText(QStringLiteral("car"));
    control<QComboBox>(m_window, "Combo1")->setCurrentText(QStringLiteral("16"));
    QTest::mouseClick(button("ClearSet"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")), StringList());
    QCOMPARE(rows(list("ExcludeDirList")), StringList());
    QCOMPARE(rows(list("List1")), StringList{m_fixture->work("Jazz/tune.mp3")});
    QCOMPARE(control<QLineEdit>(m_window, "finalSize")->text(), QStringLiteral("100"));
    QCOMPARE(control<QLineEdit>(m_window, "ListName")->text(), QStringLiteral("car"));
    QCOMPARE(control<QComboBox>(m_window, "Combo1")->currentText(), QStringLiteral("16"));
    QCOMPARE(ReadBytes("session.vtl"), sessionBefore);
}

void SetEditingTest::keysInTheBrowser_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("opened"); // below the working directory
    // Same counting as highlightedEntry(): rows that open a directory expect -1, because the
    // highlight moves to the newly opened directory.
    QTest::addColumn<int>("highlighted");

    const QList<int> down = {Qt::Key_Down};
    QTest::newRow("Enter on the open directory") << QList<int>{Qt::Key_Return} << "" << -1;
    // The highlight starts on the open directory, so one Down reaches "blues", which is entry 0.
    QTest::newRow("arrow only moves") << down << "" << 0;
    // End goes to the last of the three subdirectories, "Rock", entry 2.
    QTest::newRow("End only moves") << QList<int>{Qt::Key_End} << "" << 2;
    // Three Downs pass "blues" and "Jazz" and stop on "Rock".
    QTest::newRow("Enter opens") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "Rock"
                                 << -1;
    // X begins none of the names, so a jump to a matching entry cannot explain the result; the key
    // opens what is highlighted.
    QTest::newRow("a letter opens") << QList<int>{Qt::Key_Down, Qt::Key_X} << "blues" << -1;
    QTest::newRow("Escape opens") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << "blues" << -1;
    QTest::newRow("Backspace opens") << QList<int>{Qt::Key_Down, Qt::Key_Backspace} << "blues" << -1;
    // The two dots are a marker that the test turns into the parent path, not a name that is
    // looked up in the tree.
    QTest::newRow("Up then Enter opens the parent") << QList<int>{Qt::Key_Up, Qt::Key_Return} << ".." << -1;
}

void SetEditingTest::keysInTheBrowser()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, opened);
    QFETCH(int, highlighted);
    openWindow();
    browser()->setFocus();
    for (int key : keys) {
        QTest::keyClick(browser(), static_cast<Qt::Key>(key));
    }
    // Three cases: the marker for the parent, an empty string for the working directory unchanged,
    // and otherwise a name below it.
    const std::filesystem::path expected = opened == QLatin1String("..")
        ? std::filesystem::path(m_fixture->work()).parent_path()
        : opened.isEmpty() ? std::filesystem::path(m_fixture->work())
                           : std::filesystem::path(m_fixture->work(opened.toStdString()));
    QCOMPARE(browser()->path(), expected.string());
    QCOMPARE(browser()->highlightedEntry(), highlighted);
}

void SetEditingTest::doubleClickOpens()
{
    openWindow();
    // Counted from the open directory: "blues" is one row below, "Jazz" two and "Rock" three.
    const int rock = browser()->currentRow() + 3;
    const QRect place = browser()->visualItemRect(browser()->item(rock));
    // Item views take mouse events on their viewport, and visualItemRect() gives viewport
    // coordinates. The rectangle can serve for both clicks because the first one opens nothing and
    // leaves the rows in place.
    QTest::mouseClick(browser()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QCOMPARE(browser()->path(), m_fixture->work()); // a click only highlights
    QCOMPARE(browser()->highlightedPath(), m_fixture->work("Rock"));
    QTest::mouseDClick(browser()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QCOMPARE(browser()->path(), m_fixture->work("Rock"));
    QCOMPARE(browser()->highlightedEntry(), -1);
    QCOMPARE(browserEntries(browser()).back(), std::string("70s"));
}

void SetEditingTest::aDirectoryThatCannotBeOpenedLeavesTheBrowser()
{
    openWindow();
    const StringList before = browserEntries(browser());
    browser()->setCurrentRow(browser()->currentRow() + 2); // "Jazz"
    // The directory is deleted after it was listed, so the browser still shows a row for it. This
    // remove() takes only empty directories, so Jazz must have no content here.
    std::filesystem::remove(m_fixture->work("Jazz"));
    QTest::keyClick(browser(), Qt::Key_Return);
    QCOMPARE(browser()->path(), m_fixture->work());
    QCOMPARE(browserEntries(browser()), before);
    // After the failure the highlight stays on the entry that was tried, and the old listing, Jazz
    // included, stays too.
    QCOMPARE(browser()->highlightedPath(), m_fixture->work("Jazz"));
}

// Opening a directory from far down a long listing still shows the chain from the root.
void SetEditingTest::openingShowsTheAncestors()
{
    // Forty names overfill the view, and equal digit counts keep dir139 last in name order, so End
    // lands on it. It gets forty subdirectories of its own so that its listing can scroll as well
    // and a scroll position of 0 means something.
    for (int i = 100; i < 140; ++i) {
        m_fixture->tree().dir("work/many/dir" + std::to_string(i));
        m_fixture->tree().dir("work/many/dir139/sub" + std::to_string(i));
    }
    openWindow();
    QVERIFY(browser()->open(m_fixture->work("many")));
    browser()->setFocus();
    QTest::keyClick(browser(), Qt::Key_End);
    QCoreApplication::processEvents();
    // Makes sure the view really was scrolled down before the directory is opened; without that
    // the later check for 0 would prove nothing.
    QVERIFY(browser()->verticalScrollBar()->value() > 0);
    QTest::keyClick(browser(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(browser()->path(), m_fixture->work("many/dir139"));
    QCOMPARE(browser()->verticalScrollBar()->value(), 0);
    const QRect open = browser()->visualItemRect(browser()->currentItem());
    // The row of the open directory must be fully inside the view, not merely listed.
    QVERIFY(open.top() >= 0 && open.bottom() < browser()->viewport()->height());
}

// Deep and long names are cut short at the right edge, the same way whichever entry comes last: the
// browser never scrolls sideways.
void SetEditingTest::longNamesFitTheWidth()
{
    const std::string longName(60, 'n');
    m_fixture->tree().dir("work/a/b/c/d/" + longName);
    m_fixture->tree().dir("work/a/b/c/d/z");
    // In the first pass the long name is listed and the short "z" comes last. In the second "z"
    // itself is open, one level deeper, with nothing below it.
    for (const char* dir : {"a/b/c/d", "a/b/c/d/z"}) {
        openWindow();
        QVERIFY(browser()->open(m_fixture->work(dir)));
        // Lets pending layout work finish, so that the scroll range and the row rectangles are up
        // to date.
        QCoreApplication::processEvents();
        QCOMPARE(browser()->horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < browser()->count(); ++row) {
            QVERIFY(browser()->visualItemRect(browser()->item(row)).right() <= browser()->viewport()->width());
        }
        // Each pass starts with a fresh window, so nothing from the first listing can affect the
        // width in the second.
        CloseWindow(m_window);
    }
}

void SetEditingTest::driveChange()
{
    const std::string other = m_fixture->tree().dir("elsewhere/inside");
    openWindow();
    auto* drives = control<QComboBox>(m_window, "Drive1");
    const int home = drives->currentIndex();
    // A drive that does not hold the working directory opens at its top.
    drives->addItem(QStringLiteral("elsewhere"), QByteArray::fromStdString(m_fixture->tree().path("elsewhere")));
    // Changing the index is enough to make the browser open the drive; no further click is needed.
    drives->setCurrentIndex(drives->count() - 1);
    QCOMPARE(browser()->path(), m_fixture->tree().path("elsewhere"));
    QCOMPARE(browserEntries(browser()).back(), std::string("inside"));
    // The drive of the working directory opens there.
    drives->setCurrentIndex(home);
    QCOMPARE(browser()->path(), m_fixture->work());
}

void SetEditingTest::aDriveThatCannotBeOpenedLeavesTheBrowser()
{
    openWindow();
    auto* drives = control<QComboBox>(m_window, "Drive1");
    const StringList before = browserEntries(browser());
    // The item's data carries the path as bytes and its text is only a label. The directory named
    // here is never created, so opening it fails.
    drives->addItem(QStringLiteral("empty drive"), QByteArray::fromStdString(m_fixture->tree().path("no medium")));
    drives->setCurrentIndex(drives->count() - 1);
    // The drive box keeps the failed choice, while the path and the listing of the browser stay as
    // they were.
    QCOMPARE(drives->currentText(), QStringLiteral("empty drive"));
    QCOMPARE(browser()->path(), m_fixture->work());
    QCOMPARE(browserEntries(browser()), before);
}

void SetEditingTest::saveSetAndLoadSetThroughTheDialog()
{
    // The entries are chosen to be awkward: a duplicate, and a name with blanks at both ends, a
    // comma and quotes. Each must survive the round trip unchanged.
    QVERIFY(vantoli::SaveSetFile("session.vtl", {"/music", "/music", " blanks, \"quotes\" "}, {"/music/old"}));
    openWindow();
    const QString saved = shown(m_fixture->work("car set")); // no extension, and none added
    answerDialogs({saved, saved});
    QTest::mouseClick(button("SaveSet"), Qt::LeftButton);
    // Each list is written as its count with a blank on either side, then one entry per line, with
    // CR LF line ends. Entries are written raw, without quoting or trimming: 3 search entries,
    // then 1 exclude entry.
    QCOMPARE(ReadBytes(m_fixture->work("car set")),
        std::string(" 3 \r\n/music\r\n/music\r\n blanks, \"quotes\" \r\n 1 \r\n/music/old\r\n"));
    QVERIFY(!std::filesystem::exists(m_fixture->work("car set.vtl")));

    // Emptied first, so that the rows checked below can only have come from the file.
    QTest::mouseClick(button("ClearSet"), Qt::LeftButton);
    QTest::mouseClick(button("LoadSet"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")), (StringList{"/music", "/music", " blanks, \"quotes\" "}));
    QCOMPARE(rows(list("ExcludeDirList")), StringList{"/music/old"});

    QCOMPARE(m_dialogs.size(), 2);
    QCOMPARE(m_dialogs[0].mode, QFileDialog::AcceptSave);
    QCOMPARE(m_dialogs[1].mode, QFileDialog::AcceptOpen);
    for (const DialogSeen& seen : m_dialogs) {
        QCOMPARE(seen.shownFilters, (QStringList{"All Files (*.*)", "Vantoli Sets(*.vtl)"}));
        QCOMPARE(seen.shownFilter, 1);
        QCOMPARE(seen.patterns, QStringList{"*.vtl"});
        QCOMPARE(seen.allFilesPatterns, QStringList{"*"}); // names without a dot too
        QVERIFY(!seen.confirmsOverwrite);
        QCOMPARE(seen.defaultSuffix, QString());
    }
    QVERIFY(!m_dialogs[0].selectedFiles.contains(saved)); // nothing offered at the first use
    QCOMPARE(m_dialogs[1].selectedFiles, QStringList{saved}); // the name the last dialog returned
}

void SetEditingTest::cancelChangesNothing()
{
    QVERIFY(vantoli::SaveSetFile("session.vtl", {"/music"}, {"/music/old"}));
    openWindow();
    answerDialogs({std::nullopt, std::nullopt, std::nullopt});
    QTest::mouseClick(button("LoadSet"), Qt::LeftButton);
    QTest::mouseClick(button("SaveSet"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")), StringList{"/music"});
    QCOMPARE(rows(list("ExcludeDirList")), StringList{"/music/old"});
    // init() makes five names, Rock, blues, Jazz, .hidden and song.mp3, and session.vtl is the
    // sixth. A seventh would mean that the cancelled save wrote something.
    QCOMPARE(NamesIn(m_fixture->work()).size(), std::size_t(6)); // nothing new
    // A cancelled dialog leaves the remembered name as it was: still none.
    QTest::mouseClick(button("LoadSet"), Qt::LeftButton);
    QCOMPARE(m_dialogs.size(), 3);
    QCOMPARE(m_dialogs[2].selectedFiles, m_dialogs[0].selectedFiles);
}

// Without a window manager nobody else hands the keyboard back once the dialog is gone.
void SetEditingTest::windowHasTheKeyboardBackAfterTheDialog()
{
    openWindow();
    bool cancelled = false;
    // The click on LoadSet does not return while the dialog is open, so the key press has to be
    // queued beforehand. The timer fires inside the dialog's own event loop. No answers are set
    // here, so a real dialog comes up.
    QTimer::singleShot(0, m_window, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
        cancelled = true;
    });
    QTest::mouseClick(button("LoadSet"), Qt::LeftButton);
    // A failed wait in the lambda leaves only the lambda, not the test, so this flag shows whether
    // the Escape was really sent.
    QVERIFY(cancelled);
    // Window activation arrives as an event some time after the dialog closes, hence the repeated
    // check.
    QTRY_COMPARE(QApplication::activeWindow(), m_window.data());
}

void SetEditingTest::loadSetOfMissingOrDamagedFiles()
{
    QVERIFY(vantoli::SaveSetFile("session.vtl", {"/music"}, {"/music/old"}));
    // The count promises three entries, but only two follow and the exclude section is absent.
    m_fixture->tree().write("work/short.vtl", " 3 \r\n/one\r\n/two\r\n");
    m_fixture->tree().write("work/empty.vtl", "");
    openWindow();
    answerDialogs({shown(m_fixture->work("missing.vtl")), shown(m_fixture->work("Jazz")),
        shown(m_fixture->work("short.vtl")), shown(m_fixture->work("empty.vtl"))});
    for (int i = 0; i < 2; ++i) { // a name that is no file, then a directory: nothing changes
        QTest::mouseClick(button("LoadSet"), Qt::LeftButton);
        QCOMPARE(rows(list("SearchDirList")), StringList{"/music"});
        QCOMPARE(rows(list("ExcludeDirList")), StringList{"/music/old"});
    }
    QTest::mouseClick(button("LoadSet"), Qt::LeftButton); // what was read stays
    QCOMPARE(rows(list("SearchDirList")), (StringList{"/one", "/two"}));
    // The old exclude entry is gone although the file says nothing about excludes: once the file
    // can be read, both lists are replaced.
    QCOMPARE(rows(list("ExcludeDirList")), StringList());
    // An empty file can be read too, so unlike a missing one it empties both lists.
    QTest::mouseClick(button("LoadSet"), Qt::LeftButton);
    QCOMPARE(rows(list("SearchDirList")), StringList());
    QCOMPARE(rows(list("ExcludeDirList")), StringList());
}

void SetEditingTest::sessionWrittenOnCloseAndReadAtNextStart()
{
    openWindow(); // no session file yet: both lists empty
    QCOMPARE(rows(list("SearchDirList")), StringList());
    CloseWindow(m_window);
    // Empty lists are still written, as two zero counts, and the next start has to read that back
    // as empty.
    QCOMPARE(ReadBytes("session.vtl"), std::string(" 0 \r\n 0 \r\n"));

    openWindow();
    QCOMPARE(rows(list("SearchDirList")), StringList());
    QTest::mouseClick(button("AddDir"), Qt::LeftButton);
    // Three rows below the open directory is "Rock". Search and exclude get different paths, so a
    // mix-up of the two sections would show after the restart.
    browser()->setCurrentRow(browser()->currentRow() + 3);
    QTest::mouseClick(button("AddExcludeDir"), Qt::LeftButton);
    CloseWindow(m_window);

    openWindow();
    QCOMPARE(rows(list("SearchDirList")), StringList{m_fixture->work()});
    QCOMPARE(rows(list("ExcludeDirList")), StringList{m_fixture->work("Rock")});
}

// Supplies a main() that creates the QApplication and runs the tests. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(SetEditingTest)
#include "set_editing_test.moc"
