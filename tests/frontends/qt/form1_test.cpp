/*
 * Drives the Qt main window with simulated clicks and keys, then checks its controls, the session
 * file and the playlist on disk. QTest runs init and cleanup around each test and each data row,
 * so a test starts with a new fixture and no window. What a window is to load has to be written to
 * session.vtl before openWindow. Slots ending in _data fill the table for the slot they are named
 * after. A recording callback answers message boxes, and a pump observer lets a test look in, or
 * post clicks, while a pick is still walking the folders.
 */
#include "frontends/expected_places.h"
#include "frontends/qt/form1.h"
#include "frontends/qt/message_box.h"
#include "frontends/qt/string_list_model.h"
#include "generation/list_name.h"
#include "sets/set_file.h"
#include "support/playlist_lines.h"
#include "support/string_lists.h"
#include "vantoli_version.h"
#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>

using vantoli::Form1;
using vantoli::MessageBox;
using vantoli::StringList;
using namespace vantoli::testing;

namespace
{

// The size the window opens with and returns to after a resize. The controls in kForm1Places reach
// 521 across (List1, 8 + 513) and 427 down (finalSize, 408 + 19), so they fit with 17 and 6 pixels
// to spare.
const QSize kDesignedClientSize(538, 433);

// Qt's pixels are those of a 96 dpi display.
QRect pixelRect(const vantoli::testing::PixelRect& place)
{
    // PixelRect holds long and QRect takes int; without the casts the braces would refuse the
    // narrowing.
    return {static_cast<int>(place.left), static_cast<int>(place.top), static_cast<int>(place.width),
        static_cast<int>(place.height)};
}

// The named control that holds the focus widget (the line edit of an editable combo box, the
// viewport of a list).
QString focusedControl()
{
    // Climbs from the focus widget to the first ancestor with a name of the program's own. Qt
    // gives inner parts names that begin with "qt_", such as a list's viewport, so those are
    // stepped over and the list itself is reported.
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_"))) {
            return widget->objectName();
        }
    }
    // Nothing has the focus, or nothing above it is named: the empty name makes the caller's
    // comparison fail with a readable result.
    return {};
}

} // namespace

class Form1Test : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlTable_data();
    void controlTable();
    void window();
    void initialState();
    void tabOrderAndInitialFocus();
    void sizeBudgetBox();
    void textBoxesHaveNoLengthLimit();
    void resizeRule();
    void longEntriesFitTheWidth();

    void pickFillsPlaylistTotalAndFile();
    void pickShowsProgressInOrder();
    void failedWriteStillShowsThePlaylist_data();
    void failedWriteStillShowsThePlaylist();
    void secondPressDuringWalkIsIgnored();
    void editsDuringWalkAreForTheNextRun();
    void closeDuringWalkAbandonsTheRun();
    void listModelsKeepQtsModelRules();

    void listNameRule_data();
    void listNameRule();
    void listNameRuleWaitsForAnotherControl();
    void pressAfterRefusedNameNeverUsesIt();
    void pressThatRaisedTheMessageLeavesNoButtonDown();
    void windowHasTheKeyboardBackAfterTheMessage();

private:
    // Leaves the window in m_window too, where cleanup finds it even if the test has returned
    // early on a failed check.
    Form1* openWindow() { return OpenWindow(m_window); }
    // Search directories for the next window, through its session file.
    void writeSession(const StringList& searchDirs, const StringList& excludeDirs = {});
    // Music under work/music: several levels and siblings, so that a walk yields many times; the
    // session searches it.
    StringList makeMusic();

    // Held by pointer so that init can make a new one for each test and cleanup can choose when it
    // goes: after the window.
    std::unique_ptr<WindowFixture> m_fixture;
    // The window deletes itself when closed, and a QPointer turns null at that moment, so a test
    // that closes the window leaves no dangling pointer for cleanup.
    QPointer<Form1> m_window;
    // Messages raised so far, oldest first, each as "title|text"; the one test that sets its own
    // recording answerer stores the title alone.
    QList<QString> m_messages;
};

// Runs before each test and each data row. The answerer returns Ok at once, so a message does not
// hold up a test that has nobody to press its button.
void Form1Test::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_messages.clear();
    MessageBox::setAnswerer([this](const QMessageBox& box) {
        m_messages.append(box.windowTitle() + QLatin1Char('|') + box.text());
        return QMessageBox::Ok;
    });
}

// Runs after a failed check as well. The answerer goes first because it may refer to variables of
// a test function that has already returned. The window is closed while the fixture still stands,
// since its session file lies in the fixture's folder.
void Form1Test::cleanup()
{
    MessageBox::setAnswerer(nullptr);
    CloseWindow(m_window);
    m_fixture.reset();
}

// Call it before openWindow; a window already open does not show the change. The bare file name
// puts the session in the current folder. A failed QVERIFY returns from this helper only, so the
// calling test is marked as failed but runs on.
void Form1Test::writeSession(const StringList& searchDirs, const StringList& excludeDirs)
{
    QVERIFY(vantoli::SaveSetFile("session.vtl", searchDirs, excludeDirs));
}

// Several tests count on these numbers: seven files, 28000 bytes (1000 + 2000 + ... + 7000) and
// ten folders, with music itself among them. A file or folder added here changes the expected
// rows, totals and spinner steps elsewhere.
StringList Form1Test::makeMusic()
{
    const auto& tree = m_fixture->tree();
    StringList files = {
        tree.file("work/music/a.mp3", 1000), tree.file("work/music/Rock/b.MP3", 2000),
        tree.file("work/music/Rock/70s/c.mp3", 3000), tree.file("work/music/Rock/80s/d.Mp3", 4000),
        tree.file("work/music/Jazz/e.mp3", 5000), tree.file("work/music/Jazz/Bebop/Live/f.mp3", 6000),
        tree.file("work/music/Pop/caf\xe9.mp3", 7000), // not UTF-8: must reach the playlist as it is
    };
    // This picture and the hidden file below must be passed over: either would add a row and 100
    // bytes to the total.
    tree.file("work/music/cover.jpg", 100);
    tree.file("work/music/.hidden.mp3", 100);
    // Two folders without a file: they add nothing to the playlist but count as two of the
    // spinner's steps.
    tree.dir("work/music/Empty/Deeper");
    writeSession({m_fixture->work("music")});
    // Sorted because the order of a pick is not foreseen; callers sort the shown playlist before
    // they compare.
    return Sorted(files);
}

// The tag of each row is the control's object name; controlTable uses it to find the widget, and
// PlaceNamed uses it to find the place.
void Form1Test::controlTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QRect>("place");

    const struct
    {
        const char* name;
        const char* kind;
        // Null means the text is not checked, as for the lists and Label1, whereas an empty string
        // would be compared.
        const char* text;
        // Always compared: "" asks that the control have no tool tip.
        const char* toolTip;
    } table[] = {
        {"Drive1", "QComboBox", nullptr, "Change Search Drive"},
        {"Dir2", "QListWidget", nullptr, "Change Search Directory"},
        {"AddDir", "QPushButton", "Add", "Add Directory to Search List"},
        {"RemoveDir", "QPushButton", "Remove", "Remove Directory from Seach List"},
        {"Combo1", "QComboBox", "32", "Playlist Size"},
        {"PickEm", "QPushButton", "Pick 'Em", "Generate the Playlist"},
        {"SearchDirList", "QListView", nullptr, "List of Directories to Search"},
        {"List1", "QListView", nullptr, "Current Playlist"},
        {"Label1", "QLabel", nullptr, ""},
        {"Label2", "QLabel", "MB", ""},
        {"Label3", "QLabel", "Directories to Seach:", ""},
        {"P", "QLabel", "Playlist:", ""},
        {"Label5", "QLabel", "Directories to Exclude", ""},
        {"ExcludeDirList", "QListView", nullptr, "List of Directories to Exclude"},
        {"AddExcludeDir", "QPushButton", "Add", "Add Exclusion"},
        {"RemoveExcludeDir", "QPushButton", "Remove", "Remove Exclusion"},
        {"finalSize", "QLineEdit", "0", ""},
        {"Label4", "QLabel", "Total Size:", ""},
        {"LoadSet", "QPushButton", "Load Set", ""},
        {"SaveSet", "QPushButton", "Save Set", ""},
        {"ClearSet", "QPushButton", "Clear Set", ""},
        {"ListName", "QLineEdit", "vantoli", ""},
        {"Label6", "QLabel", "List Name (.m3u)", ""},
        {"Label7", "QLabel", "List Size", ""},
    };
    for (const auto& row : table) {
        // A null text is passed on as a null QString, which controlTable can tell from an empty
        // one. A name that kForm1Places lacks comes back as a rectangle of -1s, so the row fails
        // on its geometry.
        QTest::newRow(row.name) << QString::fromLatin1(row.kind)
                                << (row.text ? QString::fromLatin1(row.text) : QString())
                                << QString::fromLatin1(row.toolTip)
                                << pixelRect(PlaceNamed(kForm1Places, row.name).at96);
    }
}

void Form1Test::controlTable()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QRect, place);
    Form1* window = openWindow();
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto* widget = window->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    // Asks by class name and accepts derived classes, so a control may be a subclass of the kind
    // in the table.
    QVERIFY(widget->inherits(kind.toLatin1().constData()));
    // A widget's geometry is relative to its parent, so the places in the table hold only for
    // direct children of the window.
    QCOMPARE(widget->parentWidget(), window);
    QVERIFY(widget->isVisible());
    QCOMPARE(widget->geometry(), place);
    QCOMPARE(widget->toolTip(), toolTip);
    if (!text.isNull()) {
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), text);
            // Neither default nor auto-default, so that Return pressed in another control does not
            // set off a button.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(label->text(), text);
        } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            QCOMPARE(box->text(), text);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QCOMPARE(combo->currentText(), text);
        }
    }
    // Only the QListView rows get here; Dir2 is a QListWidget, which derives from QListView, so it
    // is held to the same two settings.
    if (auto* list = qobject_cast<QListView*>(widget)) {
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(list->uniformItemSizes());
    }
}

void Form1Test::window()
{
    Form1* window = openWindow();
    QCOMPARE(window->windowTitle(),
        QStringLiteral("Vantoli v%1.%2").arg(vantoli::kVersionMajor).arg(vantoli::kVersionMinor));
    QCOMPARE(window->size(), kDesignedClientSize);
    // The tests rely on this: m_window turns null only because closing the window also deletes it.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    // Sizable: maximize stays possible.
    QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(window->windowFlags().testFlag(Qt::Window));
    const QRect screen = window->screen()->availableGeometry();
    // Halving odd sizes rounds, so the two centres may differ by two pixels, counted across and
    // down together.
    QVERIFY2((window->frameGeometry().center() - screen.center()).manhattanLength() <= 2, "centred on the screen");
}

// No session is written first, so this is the window of a first start: empty lists and the
// built-in values.
void Form1Test::initialState()
{
    Form1* window = openWindow();
    QCOMPARE(control<QListView>(window, "List1")->model()->rowCount(), 0);
    QCOMPARE(control<QListView>(window, "SearchDirList")->model()->rowCount(), 0);
    QCOMPARE(control<QListView>(window, "ExcludeDirList")->model()->rowCount(), 0);
    QCOMPARE(control<QLineEdit>(window, "finalSize")->text(), QStringLiteral("0"));
    QCOMPARE(control<QLineEdit>(window, "ListName")->text(), QStringLiteral("vantoli"));
    QCOMPARE(control<QComboBox>(window, "Combo1")->currentText(), QStringLiteral("32"));
}

// The first entry is read before any key is pressed, so it checks the initial focus. The 16
// controls are followed by Drive1 once more, which shows that Tab wraps around after ListName.
void Form1Test::tabOrderAndInitialFocus()
{
    openWindow();
    const QStringList expected
        = {"Drive1", "Dir2", "AddDir", "RemoveDir", "Combo1", "PickEm", "SearchDirList", "List1", "ExcludeDirList",
            "AddExcludeDir", "RemoveExcludeDir", "finalSize", "LoadSet", "SaveSet", "ClearSet", "ListName", "Drive1"};
    QStringList visited = {focusedControl()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        // Sent to whatever has the focus now, so one wrong step shifts the rest of the list and
        // shows where the order broke.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(focusedControl());
    }
    QCOMPARE(visited, expected);
}

void Form1Test::sizeBudgetBox()
{
    Form1* window = openWindow();
    auto* combo = control<QComboBox>(window, "Combo1");
    QVERIFY(combo->isEditable());
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("64"));
    QCOMPARE(combo->itemText(1), QStringLiteral("32"));
    QCOMPARE(combo->itemText(2), QStringLiteral("16"));
    combo->lineEdit()->setFocus();
    // Selected so that the typed "1" replaces the "32" and is not added to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("1"));
    QCOMPARE(combo->currentText(), QStringLiteral("1")); // not completed to "16"
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(combo->count(), 3); // typed text is no new item
    QCOMPARE(combo->currentText(), QStringLiteral("1"));
}

// A QLineEdit stops at 32767 characters unless told otherwise and cuts longer text on setText, so
// 40000 shows that the limit was raised in each box.
void Form1Test::textBoxesHaveNoLengthLimit()
{
    Form1* window = openWindow();
    const QString longText(40000, QLatin1Char('x'));
    for (QLineEdit* box : {control<QLineEdit>(window, "ListName"), control<QLineEdit>(window, "finalSize"),
             control<QComboBox>(window, "Combo1")->lineEdit()}) {
        box->setText(longText);
        QCOMPARE(box->text().size(), longText.size());
    }
}

void Form1Test::resizeRule()
{
    Form1* window = openWindow();
    const QPoint topLeft = window->pos();
    window->resize(700, 300);
    // Asked for once the resize has been handled: a window manager in the middle of a drag would
    // ignore a size asked for from inside it.
    QCOMPARE(window->size(), QSize(700, 300));
    // The size asked for is still there right after resize; the window puts itself back only once
    // events run, which is why this check waits and the one before it does not.
    QTRY_COMPARE(window->size(), kDesignedClientSize);
    QCOMPARE(window->pos(), topLeft);

    // A maximized window is left alone by the rule: it must fill the screen's free area, and the
    // designed size and old position come back only with showNormal.
    window->showMaximized();
    QTRY_VERIFY(window->isMaximized());
    QTRY_COMPARE(window->frameGeometry().size(), window->screen()->availableGeometry().size());
    QVERIFY(window->size() != kDesignedClientSize);
    window->showNormal();
    QTRY_VERIFY(!window->isMaximized());
    QTRY_COMPARE(window->size(), kDesignedClientSize);
    QCOMPARE(window->pos(), topLeft);

    // Minimizing is the other state the rule must not undo; the window has to stay minimized until
    // it is restored.
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    window->showNormal();
    QTRY_VERIFY(!window->isMinimized());
    QTRY_COMPARE(window->size(), kDesignedClientSize);
}

// A path too long for its list box loses its middle, and no list scrolls sideways, whichever entry
// comes last.
void Form1Test::longEntriesFitTheWidth()
{
    // Comes to 250 characters, far more than a list 321 pixels wide can show.
    std::string longPath = "/music";
    for (int level = 0; level < 30; ++level) {
        longPath += "/level" + std::to_string(level);
    }
    longPath += "/last name.mp3";
    // One list ends with the short path and the other with the long one, so a width taken from the
    // last entry alone would be caught.
    writeSession({longPath, "/short"}, {"/short", longPath});
    Form1* window = openWindow();
    // Lets the lists lay out their rows before they are measured.
    QCoreApplication::processEvents();
    for (const char* name : {"SearchDirList", "ExcludeDirList"}) {
        auto* list = control<QListView>(window, name);
        QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        // A scroll bar whose maximum is 0 has nowhere to go, so the list cannot be moved sideways.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < 2; ++row) {
            QVERIFY(list->visualRect(list->model()->index(row, 0)).right() <= list->viewport()->width());
        }
    }
}

void Form1Test::pickFillsPlaylistTotalAndFile()
{
    const StringList music = makeMusic();
    Form1* window = openWindow();
    // The walk runs inside the click, handling events as it goes, so the result is complete when
    // this line returns.
    QTest::mouseClick(control<QPushButton>(window, "PickEm"), Qt::LeftButton);

    const StringList playlist = rows(control<QListView>(window, "List1"));
    QCOMPARE(Sorted(playlist), music);
    QCOMPARE(control<QLineEdit>(window, "finalSize")->text(), QStringLiteral("28000"));
    QCOMPARE(control<QPushButton>(window, "PickEm")->text(), QStringLiteral("Pick 'Em"));
    // The file holds the playlist as shown, line for line and in its order, each line ended by CR LF.
    const std::optional<std::string> written = ReadBytes(m_fixture->playlistFile());
    QVERIFY(written.has_value());
    const std::optional<StringList> lines = PlaylistLines(*written);
    QVERIFY(lines.has_value());
    // Compared unsorted: the file has to keep the order shown in the list, not just the same
    // entries.
    QCOMPARE(*lines, playlist);

    // A budget too small for every file: an empty playlist, "0", and an empty playlist file.
    control<QComboBox>(window, "Combo1")->setCurrentText(QStringLiteral("0.0001"));
    // 0.0001 MB is about 104 bytes, less than the smallest song's 1000. The picture and the hidden
    // file, 100 bytes each, would fit, so an empty list also shows that they were not considered.
    QTest::mouseClick(control<QPushButton>(window, "PickEm"), Qt::LeftButton);
    QCOMPARE(control<QListView>(window, "List1")->model()->rowCount(), 0);
    QCOMPARE(control<QLineEdit>(window, "finalSize")->text(), QStringLiteral("0"));
    // An empty string, not a missing value: the playlist of the run before must be replaced by an
    // empty file, not left or deleted.
    QCOMPARE(ReadBytes(m_fixture->playlistFile()), std::string());
}

// The ten folders of the music: the spinner steps once for each, and the pump runs before each of the
// nine below "music", while the caption shows the step of the folder entered last. The step carries
// over from one run to the next.
void Form1Test::pickShowsProgressInOrder()
{
    makeMusic();
    Form1* window = openWindow();
    auto* pickEm = control<QPushButton>(window, "PickEm");
    auto* list1 = control<QListView>(window, "List1");
    auto* finalSize = control<QLineEdit>(window, "finalSize");
    QStringList captions;
    QString totalDuringWalk = QStringLiteral("0");
    // Called at each pump. The list must already be empty there while the total still shows the
    // last run's figure. A failed QCOMPARE leaves only the observer, so the walk itself goes on.
    window->setPumpObserver([&] {
        captions.append(pickEm->text());
        QCOMPARE(list1->model()->rowCount(), 0);
        QCOMPARE(finalSize->text(), totalDuringWalk);
    });
    QTest::mouseClick(pickEm, Qt::LeftButton);
    // The steps go round as "-", "\", "|", "/". The first pump shows the step for music, the ninth
    // is back at "-", and the tenth folder's "\" is not seen because no pump follows it.
    QCOMPARE(captions, (QStringList{"-", "\\", "|", "/", "-", "\\", "|", "/", "-"}));
    QCOMPARE(pickEm->text(), QStringLiteral("Pick 'Em"));
    QCOMPARE(finalSize->text(), QStringLiteral("28000"));

    // The next run over fewer files starts at step 10 mod 4; the old total stays up until the fill ends.
    std::filesystem::remove(m_fixture->work("music/Jazz/Bebop/Live/f.mp3"));
    captions.clear();
    totalDuringWalk = QStringLiteral("28000");
    QTest::mouseClick(pickEm, Qt::LeftButton);
    // Ten steps were taken before, so this run starts at the third one, "|". There are still nine
    // captions, as only a file was removed and its folder Live remains.
    QCOMPARE(captions, (QStringList{"|", "/", "-", "\\", "|", "/", "-", "\\", "|"}));
    QCOMPARE(pickEm->text(), QStringLiteral("Pick 'Em"));
    // 28000 less the 6000 bytes of f.mp3.
    QCOMPARE(finalSize->text(), QStringLiteral("22000"));
    QCOMPARE(rows(list1).size(), std::size_t(6));
}

// A playlist that cannot be written is still shown, with its total, and no message is raised.
void Form1Test::failedWriteStillShowsThePlaylist_data()
{
    QTest::addColumn<bool>("desktopIsAFile");
    QTest::newRow("the Desktop is a regular file") << true;
    QTest::newRow("the playlist's name is a folder") << false;
}

void Form1Test::failedWriteStillShowsThePlaylist()
{
    QFETCH(bool, desktopIsAFile);
    const StringList music = makeMusic();
    const auto& tree = m_fixture->tree();
    // Two ways to block the write: either the folder for the playlist cannot be entered, or the
    // playlist's own name is taken by a folder that a file cannot replace.
    if (desktopIsAFile) {
        tree.write("home/Desktop", "not a folder\n");
    } else {
        tree.dir("home/Desktop/vantoli.m3u");
    }
    Form1* window = openWindow();
    QTest::mouseClick(control<QPushButton>(window, "PickEm"), Qt::LeftButton);

    QCOMPARE(Sorted(rows(control<QListView>(window, "List1"))), music);
    QCOMPARE(control<QLineEdit>(window, "finalSize")->text(), QStringLiteral("28000"));
    QCOMPARE(m_messages, QList<QString>());
    // Nothing written, and no temporary left beside the target.
    if (desktopIsAFile) {
        QCOMPARE(ReadBytes(tree.path("home/Desktop")), std::string("not a folder\n"));
        QCOMPARE(NamesIn(tree.path("home")).size(), std::size_t(2)); // .config too
    } else {
        QVERIFY(std::filesystem::is_empty(m_fixture->playlistFile()));
        // The one name is the blocking folder itself; a temporary file left beside it would make
        // two.
        QCOMPARE(NamesIn(tree.path("home/Desktop")).size(), std::size_t(1));
    }
}

void Form1Test::secondPressDuringWalkIsIgnored()
{
    makeMusic();
    Form1* window = openWindow();
    auto* pickEm = control<QPushButton>(window, "PickEm");
    // Pumps of an undisturbed run, taken as the measure for the disturbed one below.
    int quietPumps = 0;
    window->setPumpObserver([&] { ++quietPumps; });
    QTest::mouseClick(pickEm, Qt::LeftButton);

    int pumps = 0;
    window->setPumpObserver([&] {
        if (++pumps <= 3) {
            // Queued rather than called, so the click arrives while the window handles events in
            // the middle of the walk, as a user's would.
            QMetaObject::invokeMethod(pickEm, &QPushButton::click, Qt::QueuedConnection);
        }
    });
    QTest::mouseClick(pickEm, Qt::LeftButton);
    // A click that was accepted would walk the folders again and raise this count.
    QCOMPARE(pumps, quietPumps);
    QCOMPARE(rows(control<QListView>(window, "List1")).size(), std::size_t(7));
    QCOMPARE(control<QLineEdit>(window, "finalSize")->text(), QStringLiteral("28000"));
    QCOMPARE(pickEm->text(), QStringLiteral("Pick 'Em"));
}

void Form1Test::editsDuringWalkAreForTheNextRun()
{
    makeMusic();
    Form1* window = openWindow();
    auto* pickEm = control<QPushButton>(window, "PickEm");
    int pumps = 0;
    window->setPumpObserver([&] {
        if (++pumps == 2) {
            // Posted ahead of the exclusion, and the order matters: a Clear Set that came second
            // would wipe out the new exclusion as well.
            QMetaObject::invokeMethod(
                control<QPushButton>(window, "ClearSet"), &QPushButton::click, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                control<QPushButton>(window, "AddExcludeDir"), &QPushButton::click, Qt::QueuedConnection);
        }
    });
    QTest::mouseClick(pickEm, Qt::LeftButton);
    // Pumps came after the one that posted the clicks, so both edits were handled while the walk
    // was still going.
    QVERIFY(pumps > 2);
    // The run keeps to the lists as they stood at the press: seven files, although the search list
    // is empty by now.
    QCOMPARE(rows(control<QListView>(window, "List1")).size(), std::size_t(7));
    QCOMPARE(control<QListView>(window, "SearchDirList")->model()->rowCount(), 0);
    QCOMPARE(rows(control<QListView>(window, "ExcludeDirList")), StringList{m_fixture->work()});

    window->setPumpObserver(nullptr);
    // This run sees the edits: with no folder to search it ends with no rows and a total of 0.
    QTest::mouseClick(pickEm, Qt::LeftButton);
    QCOMPARE(control<QListView>(window, "List1")->model()->rowCount(), 0);
    QCOMPARE(control<QLineEdit>(window, "finalSize")->text(), QStringLiteral("0"));
}

// Run inside the application's own event loop, so that closing the last window ends it as it ends
// the program.
void Form1Test::closeDuringWalkAbandonsTheRun()
{
    makeMusic();
    m_fixture->tree().write("home/Desktop/vantoli.m3u", "the last good playlist\r\n");
    Form1* window = openWindow();
    auto* pickEm = control<QPushButton>(window, "PickEm");
    int pumps = 0;
    window->setPumpObserver([&] {
        // The added folder is posted before the close, so the session saved must hold it, as
        // checked at the end.
        if (++pumps == 2) {
            QMetaObject::invokeMethod(
                control<QPushButton>(window, "AddDir"), &QPushButton::click, Qt::QueuedConnection);
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        }
    });
    // Put off until the event loop runs; clicked directly, the walk would be over before exec is
    // entered.
    QTimer::singleShot(0, pickEm, [pickEm] { QTest::mouseClick(pickEm, Qt::LeftButton); });
    // A way out if the window never closes: after ten seconds the loop ends with 1 and the
    // comparison below fails instead of hanging.
    QTimer::singleShot(10000, qApp, [] { QApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);

    QCOMPARE(pumps, 2); // the walk stopped at the pass that saw the close
    // The window is deleted later, from the event loop, so this has to wait for it.
    QTRY_VERIFY(m_window.isNull());
    // An abandoned run must leave the earlier playlist as it was, byte for byte.
    QCOMPARE(ReadBytes(m_fixture->playlistFile()), std::string("the last good playlist\r\n"));
    StringList searchDirs;
    StringList excludeDirs;
    QCOMPARE(vantoli::LoadSetFile("session.vtl", searchDirs, excludeDirs), vantoli::SetLoad::Loaded);
    QCOMPARE(searchDirs, (StringList{m_fixture->work("music"), m_fixture->work()}));
    QCOMPARE(excludeDirs, StringList());
}

// Qt's model checker watches the three list boxes' models while sets are loaded, edited and cleared
// and picks fill and empty the playlist: every change must be announced as Qt's views expect.
void Form1Test::listModelsKeepQtsModelRules()
{
    const StringList music = makeMusic();
    // Replaces the session makeMusic wrote. The made-up paths give the lists several rows to
    // remove from and add to, and a pick must get past those that do not exist.
    QVERIFY(vantoli::SaveSetFile("session.vtl", {m_fixture->work("music"), "/b", "/c"}, {"/x", "/y"}));
    Form1* window = openWindow();
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (const char* name : {"SearchDirList", "ExcludeDirList", "List1"}) {
        // Each checker stays attached to its model for the rest of the test and reports a broken
        // rule as a test failure.
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            control<QListView>(window, name)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    auto* searchDirs = control<QListView>(window, "SearchDirList");
    // Row 1 is "/b", so a row is taken from the middle and "/c" has to move up.
    ClickRow(searchDirs, 1);
    QTest::mouseClick(control<QPushButton>(window, "RemoveDir"), Qt::LeftButton);
    QCOMPARE(rows(searchDirs), (StringList{m_fixture->work("music"), "/c"}));
    QTest::mouseClick(control<QPushButton>(window, "AddDir"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(window, "AddExcludeDir"), Qt::LeftButton);
    QCOMPARE(rows(searchDirs), (StringList{m_fixture->work("music"), "/c", m_fixture->work()}));
    QCOMPARE(rows(control<QListView>(window, "ExcludeDirList")), (StringList{"/x", "/y", m_fixture->work()}));
    // The work folder is now both searched and excluded, and music lies below it, yet each of the
    // seven files must be listed once.
    QTest::mouseClick(control<QPushButton>(window, "PickEm"), Qt::LeftButton);
    QCOMPARE(Sorted(rows(control<QListView>(window, "List1"))), music);
    control<QComboBox>(window, "Combo1")->setCurrentText(QStringLiteral("0.0001"));
    QTest::mouseClick(control<QPushButton>(window, "PickEm"), Qt::LeftButton);
    QCOMPARE(rows(control<QListView>(window, "List1")), StringList());
    QTest::mouseClick(control<QPushButton>(window, "ClearSet"), Qt::LeftButton);
    QCOMPARE(rows(searchDirs), StringList());
    QCOMPARE(rows(control<QListView>(window, "ExcludeDirList")), StringList());
}

// A dot, slash or backslash anywhere gets the name refused and the box reset to "vantoli". An
// empty name is reset as well but without a message, and blanks count as a name and stay.
void Form1Test::listNameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("after");

    QTest::newRow("dot") << "list.m3u" << true << "vantoli";
    QTest::newRow("leading dot") << ".list" << true << "vantoli";
    QTest::newRow("trailing dot") << "list." << true << "vantoli";
    QTest::newRow("backslash") << "music\\list" << true << "vantoli";
    QTest::newRow("slash") << "../list" << true << "vantoli";
    QTest::newRow("dot and backslash, several") << "a.b\\c.d\\e" << true << "vantoli";
    QTest::newRow("empty") << "" << false << "vantoli";
    QTest::newRow("blanks only") << "   " << false << "   ";
    QTest::newRow("plain") << "car mix" << false << "car mix";
}

void Form1Test::listNameRule()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QFETCH(QString, after);
    Form1* window = openWindow();
    auto* listName = control<QLineEdit>(window, "ListName");
    listName->setFocus();
    // The rule acts when the focus leaves the box, so the box must really have it before the test
    // goes on.
    QTRY_VERIFY(listName->hasFocus());
    listName->setText(name);
    // Setting the text must not bring the message by itself; it is due only on leaving the box.
    QVERIFY(m_messages.isEmpty());
    QTest::keyClick(listName, Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("Drive1"));
    const QString message = QStringLiteral("Invalid ListName|Invalid ListName\r\ndo not include path or extension");
    // Exactly one message for a refused name, even for "a.b\c.d\e", which breaks the rule four
    // times.
    QCOMPARE(m_messages, refused ? QList<QString>{message} : QList<QString>{});
    QCOMPARE(listName->text(), after);
}

void Form1Test::listNameRuleWaitsForAnotherControl()
{
    Form1* window = openWindow();
    auto* listName = control<QLineEdit>(window, "ListName");
    listName->setFocus();
    QTRY_VERIFY(listName->hasFocus());
    listName->setText(QStringLiteral("a.b"));
    // Return leaves the focus where it is, so the name is not judged yet.
    QTest::keyClick(listName, Qt::Key_Return);
    QVERIFY(listName->hasFocus());
    QVERIFY(m_messages.isEmpty());

    // Another window taking the focus is no move to another control.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(listName->text(), QStringLiteral("a.b"));

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(listName->hasFocus());
    // A real move to another control at last: one message in total, so the earlier steps have not
    // stored up any.
    QTest::mouseClick(control<QPushButton>(window, "AddDir"), Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(listName->text(), QStringLiteral("vantoli"));
}

// Whether the press also starts a pick is left open here; what counts is that no file appears
// under the refused name, with or without its extension.
void Form1Test::pressAfterRefusedNameNeverUsesIt()
{
    makeMusic();
    Form1* window = openWindow();
    auto* listName = control<QLineEdit>(window, "ListName");
    listName->setFocus();
    QTRY_VERIFY(listName->hasFocus());
    listName->setText(QStringLiteral("mix.m3u"));
    QTest::mouseClick(control<QPushButton>(window, "PickEm"), Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(listName->text(), QStringLiteral("vantoli"));
    QVERIFY(!QFile::exists(shown(m_fixture->playlistFile("mix.m3u"))));
    QVERIFY(!QFile::exists(shown(m_fixture->playlistFile("mix"))));
}

// The press on "Pick 'Em" that moves the focus raises the message, which takes the release: the
// press must not leave the button drawn down once the message is gone, and the next click runs.
void Form1Test::pressThatRaisedTheMessageLeavesNoButtonDown()
{
    makeMusic();
    Form1* window = openWindow();
    auto* pickEm = control<QPushButton>(window, "PickEm");
    // Takes the place of the answerer from init, so that the mouse button can be let go while the
    // message is up.
    MessageBox::setAnswerer([&](const QMessageBox& box) {
        m_messages.append(box.windowTitle());
        QTest::mouseRelease(pickEm, Qt::LeftButton); // let go while the message is up
        return QMessageBox::Ok;
    });
    auto* listName = control<QLineEdit>(window, "ListName");
    listName->setFocus();
    QTRY_VERIFY(listName->hasFocus());
    listName->setText(QStringLiteral("mix.m3u"));
    QTest::mousePress(pickEm, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(listName->text(), QStringLiteral("vantoli"));
    QVERIFY(!pickEm->isDown());
    // The press on its own must not have started a pick: no playlist exists yet, even under the
    // restored name.
    QVERIFY(!QFile::exists(shown(m_fixture->playlistFile())));

    QTest::mouseClick(pickEm, Qt::LeftButton);
    // Still the one message, since the name in the box is a good one now and leaves nothing to
    // refuse.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(rows(control<QListView>(window, "List1")).size(), std::size_t(7));
    QVERIFY(QFile::exists(shown(m_fixture->playlistFile())));
}

// Without a window manager nobody else hands the keyboard back once the message is gone.
void Form1Test::windowHasTheKeyboardBackAfterTheMessage()
{
    // Without an answerer a real message box opens, which is needed here because only a real one
    // takes the keyboard away.
    MessageBox::setAnswerer(nullptr);
    Form1* window = openWindow();
    auto* listName = control<QLineEdit>(window, "ListName");
    listName->setFocus();
    QTRY_VERIFY(listName->hasFocus());
    listName->setText(QStringLiteral("a.b"));
    bool answered = false;
    // Set up before the Tab key, because that key press does not return until the message box is
    // closed.
    QTimer::singleShot(0, window, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        // Set last: a failed check inside the timer's function leaves only that function, and this
        // flag is how the test learns of it.
        answered = true;
    });
    QTest::keyClick(listName, Qt::Key_Tab);
    QVERIFY(answered);
    QCOMPARE(listName->text(), QStringLiteral("vantoli"));
    QTRY_COMPARE(QApplication::activeWindow(), window);
    // The focus must be where the Tab was heading, the control after ListName, and not back in the
    // box.
    QCOMPARE(focusedControl(), QStringLiteral("Drive1"));
}

// Supplies main with a QApplication and runs the private slots. The include after it is needed
// because a Q_OBJECT class defined in a .cpp file has its generated code compiled along with that
// file.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
