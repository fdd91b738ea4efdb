/*
 * Works the stick window by mouse and keyboard through preview, fill, cancel, eject and close, and
 * checks both what it shows and what it asks of its services. Drives, memory, ejector and runner
 * are fakes that the test owns and the window uses by reference, so they must outlive the window.
 * Previews and fills run on a worker thread, so the test waits in the event loop for their
 * results. A fill stops at a gate until the test opens it or the window sets the stop flag, which
 * gives time to look at the window halfway. Dialogs are answered by functions set beforehand.
 */
#include "app/stick_fakes.h"
#include "frontends/qt/stick_custom_dialog.h"
#include "frontends/qt/stick_folder_dialog.h"
#include "frontends/qt/stick_space_bar.h"
#include "frontends/qt/stick_window.h"
#include "support/temp_tree.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>

namespace
{

using namespace vantoli;
using testing::FakeDrives;
using testing::FakeEjector;
using testing::FakeMemory;
using testing::FakeRunner;
using testing::PlanOf;
using testing::TempTree;

// Sixty-four bits wide, since 4 GiB does not fit into 32.
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;
// The first size is the free space and the second the whole drive: half of this stick's 2 GiB is
// taken.
const StickDrive kStick{"/media/u/STICK", "STICK", 1 * kGiB, 2 * kGiB, "8:17"};
const StickDrive kCard{"/run/media/u/CARD", "CARD", 512 * kMiB, 4 * kGiB, "8:33"};

// Stops the whole program when nothing matches, so callers use the result without a null check.
// The type has to match as well as the name, so a control of another kind counts as missing.
template <typename Control> Control* control(const QWidget* window, const char* name)
{
    auto* found = window->findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control %s", name);
    }
    return found;
}

// The mnemonic letters of the named buttons of `top` (Close, which has Ctrl+W, aside) and of its
// labels with a buddy; the test program stops at a named button without one.
QStringList mnemonics(const QWidget* top)
{
    QStringList keys;
    for (const QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
        if (button->objectName() == QStringLiteral("Close") || button->objectName().isEmpty()) {
            continue;
        }
        const qsizetype amp = button->text().indexOf(QLatin1Char('&'));
        if (amp < 0) {
            qFatal("no mnemonic on %s", qPrintable(button->objectName()));
        }
        // A text of "&Fill" has its ampersand at 0, so the letter is "F", kept as "f" because Alt
        // keys ignore case and two buttons must not differ by that alone.
        keys.append(button->text().mid(amp + 1, 1).toLower());
    }
    // A label's mnemonic moves the focus to its buddy, so it competes for the same Alt keys as the
    // buttons.
    for (const QLabel* label : top->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            keys.append(label->text().mid(label->text().indexOf(QLatin1Char('&')) + 1, 1).toLower());
        }
    }
    return keys;
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A fill on the worker thread: the walk, then one copy, then it waits until the test lets it go on
// or the stop flag is set, as the companion's run checks it between copies.
struct GatedFill
{
    // Opened by the test's thread and read by the worker, hence atomic.
    std::atomic<bool> release = false;
    std::atomic<bool> running = false;
    // Not atomic: it is written before running turns true, so the test may read it once it has
    // seen running set.
    std::thread::id thread;

    StickFillResult operator()(StickObserver& observer, const std::atomic<bool>& stop)
    {
        thread = std::this_thread::get_id();
        running = true;
        observer.progress({StickProgress::Stage::Searching, 3, 40, 0, 0});
        // One of three files and 2 of 6 MiB are both a third, so the bar, which goes to 1000,
        // shows 333 at the gate.
        observer.progress({StickProgress::Stage::Copying, 1, 3, 2 * kMiB, 6 * kMiB});
        // An end to the wait, so that a test that never opens the gate does not hang.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!release && !stop && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        StickOutcome outcome;
        outcome.playlist = "/media/u/STICK/Music/vantoli.m3u";
        // The outcome depends on how the wait ended: a stop reports the one file and 2 MiB already
        // copied, an open gate all 3 files and 6 MiB.
        outcome.stopped = stop.load();
        outcome.files = stop ? 1 : 3;
        outcome.bytes = stop ? 2 * kMiB : 6 * kMiB;
        // A full run leaves 1024 - 6 = 1018 MiB, the figure the summary test looks for.
        outcome.freeBytes = 1 * kGiB - outcome.bytes;
        // Cleared as the last step, so that closingMidFillStopsTheRun() can tell that the run is
        // over and not just abandoned.
        running = false;
        return outcome;
    }
};

} // namespace

class StickWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyControlIsNamedAndReachedByTheKeyboard();
    void sourceFromTheSession();
    void chooseAStickAndAProfile();
    void previewShowsThePlanOffTheWindowsThread();
    void drawAgainShowsANewSeed();
    void customOptionsReachTheRun();
    void fillShowsProgressThenTheSummaryAndEjects();
    void cancelMidFill();
    void ejectHiddenWhereItCannotBeReached();
    void aFailureIsShownWithItsReason();
    void closingMidFillStopsTheRun();
    void withoutTheMediaLibraries();

private:
    StickWindow* open(bool withMedia = true);
    void preview();
    void shoot(const char* name);

    std::unique_ptr<TempTree> m_tree;
    std::unique_ptr<FakeDrives> m_drives;
    std::unique_ptr<FakeMemory> m_memory;
    std::unique_ptr<FakeEjector> m_ejector;
    std::unique_ptr<FakeRunner> m_runner;
    std::unique_ptr<GatedFill> m_fill;
    // Handed out from the front, one for each draw: the first preview gets 11 and Draw again gets
    // 22.
    std::deque<std::uint64_t> m_seeds;
    // Declared last and so destroyed first, before the fakes it refers to.
    std::unique_ptr<StickWindow> m_window;
};

void StickWindowTest::init()
{
    m_tree = std::make_unique<TempTree>();
    // Two lists, each a count followed by its folders: one folder to search and one to leave out.
    // sourceFromTheSession() compares the file with these exact bytes.
    m_tree->write("home/session.vtl", " 1 \r\n/music\r\n 1 \r\n/music/skip\r\n");
    m_drives = std::make_unique<FakeDrives>();
    m_drives->listed = {kStick, kCard};
    m_memory = std::make_unique<FakeMemory>();
    m_ejector = std::make_unique<FakeEjector>();
    m_runner = std::make_unique<FakeRunner>();
    m_fill = std::make_unique<GatedFill>();
    m_seeds = {11, 22, 33};
    m_runner->onPreview = [](const StickRequest& request, const std::atomic<bool>&) -> StickPreviewResult {
        // The seed is read without a check, so a preview request has to carry one.
        StickPlan plan = PlanOf(*request.options.seed, {3 * kMiB, 5 * kMiB, 4 * kMiB}, 1 * kGiB);
        plan.rows[1].estimated = true;
        return plan;
    };
    // A GatedFill holds atomics and cannot be copied, so the lambda forwards to the one the test
    // can reach through m_fill.
    m_runner->onFill = [this](const StickRequest&, StickObserver& observer, const std::atomic<bool>& stop) {
        return (*m_fill)(observer, stop);
    };
}

void StickWindowTest::cleanup()
{
    // The answerers belong to the dialog classes and not to a window. One left behind would answer
    // the next test's dialogs, and might refer to local variables of a test that has ended.
    StickCustomDialog::setAnswerer(nullptr);
    StickFolderDialog::setAnswerer(nullptr);
    // The window goes before the runner, because its destruction joins a run that may still be
    // inside the runner.
    m_window.reset();
    m_runner.reset();
    m_tree.reset();
}

StickWindow* StickWindowTest::open(bool withMedia)
{
    m_window = std::make_unique<StickWindow>(StickWindowServices{*m_drives, *m_memory, *m_ejector, *m_runner},
        m_tree->path("home/session.vtl"), withMedia, [this] {
            // There are three seeds and no check for an empty queue, so a test that draws more
            // often must add to m_seeds first.
            const std::uint64_t seed = m_seeds.front();
            m_seeds.pop_front();
            return seed;
        });
    m_window->resize(m_window->sizeHint().expandedTo(QSize(1000, 640)));
    m_window->show();
    // Key presses and focus checks need an active window. A failure stops the program here,
    // because QVERIFY returns without a value and cannot be used in a method that returns a
    // pointer.
    if (!QTest::qWaitForWindowActive(m_window.get())) {
        qFatal("the window was never activated");
    }
    return m_window.get();
}

void StickWindowTest::preview()
{
    QTest::mouseClick(control<QPushButton>(m_window.get(), "Preview"), Qt::LeftButton);
    // The plan arrives from the worker, so the stage changes only while this wait runs the event
    // loop. A failure returns from preview() but not from the test that called it.
    QTRY_COMPARE(m_window->rules().stage(), StickStage::Planned);
}

// With VANTOLI_SCREENSHOTS set to a folder, the window's picture at that moment, for the README.
void StickWindowTest::shoot(const char* name)
{
    const QString folder = qEnvironmentVariable("VANTOLI_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QVERIFY(m_window->grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
    }
}

void StickWindowTest::everyControlIsNamedAndReachedByTheKeyboard()
{
    StickWindow* window = open();
    QCOMPARE(window->windowTitle(), text("Vantoli Stick"));
    // The Tab order of a window just opened. Fill is not in it, as it stays disabled until there
    // is a plan.
    const char* const reached[] = {"SearchList", "ExcludeList", "SessionSet", "LoadSet", "AddFolder", "RemoveFolder",
        "AddExclude", "RemoveExclude", "TargetCombo", "RefreshDrives", "MusicFolder", "ProfileCombo", "BudgetFree",
        "PlanList", "Preview", "Close"};
    // Tab from the first control passes every enabled one, in order, and comes back round; of the two
    // budget buttons it stops at the one chosen, as Qt does for a group of radio buttons.
    auto* first = control<QWidget>(window, reached[0]);
    first->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QStringList visited;
    // The focus is on the first control at the start, so step 0 is let through; after that the
    // loop ends when the focus is back there. The limit of 40 ends it if Tab never returns.
    for (int step = 0; step < 40 && (step == 0 || QApplication::focusWidget() != first); ++step) {
        visited.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList expected;
    for (const char* name : reached) {
        expected.append(QString::fromLatin1(name));
    }
    // Compared as one string each, so that a failure prints the whole order and not just a count.
    QCOMPARE(visited.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));

    // Every button and every label of a control has a mnemonic of its own.
    const QStringList keys = mnemonics(window);
    QStringList unique = keys;
    unique.removeDuplicates();
    // Removing duplicates shortens the list exactly when two controls share a letter.
    QCOMPARE(unique.size(), keys.size());
    // Every widget the window made carries a name, but the layout's helpers Qt makes itself.
    for (const char* name : {"SourceText", "TargetText", "ProfileNote", "BudgetText", "SeedText", "SpaceBar",
             "SpaceBarLegend", "FillProgress", "ProgressText", "Notice", "EjectAdvice", "DrawAgain", "Fill", "Cancel",
             "Eject", "CustomOptions"}) {
        // The call is itself the check, as control() stops the program at a missing name.
        control<QWidget>(window, name);
    }
    // The other budget button and the buttons by their keys (a mnemonic clicks after a moment).
    QTest::keyClick(window, Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(!window->rules().budgetIsFreeSpace());
    QVERIFY(control<QLineEdit>(window, "BudgetText")->isEnabled());
    // Back to the free space before the preview, since no megabytes have been typed.
    QTest::keyClick(window, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(window->rules().budgetIsFreeSpace());
    QTest::keyClick(window, Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(window->rules().stage(), StickStage::Planned);
}

void StickWindowTest::sourceFromTheSession()
{
    StickWindow* window = open();
    const auto* search = control<QListView>(window, "SearchList");
    QCOMPARE(search->model()->rowCount(), 1);
    QCOMPARE(search->model()->index(0, 0).data().toString(), text("/music"));
    QCOMPARE(control<QListView>(window, "ExcludeList")->model()->index(0, 0).data().toString(), text("/music/skip"));

    // Stands for a user who picks /more. The answer is given during the click below, so the new
    // row can be checked without waiting.
    StickFolderDialog::setAnswerer([](QFileDialog&) { return std::optional<QString>(QStringLiteral("/more")); });
    QTest::mouseClick(control<QPushButton>(window, "AddFolder"), Qt::LeftButton);
    QCOMPARE(search->model()->rowCount(), 2);
    QCOMPARE(control<QLabel>(window, "SourceText")->text(), text("Folders chosen in this window"));
    // Folders added here belong to this window only, so the session file must still hold the bytes
    // that init() wrote.
    QCOMPARE(testing::ReadBytes(m_tree->path("home/session.vtl")),
        std::optional<std::string>(" 1 \r\n/music\r\n 1 \r\n/music/skip\r\n"));
}

void StickWindowTest::chooseAStickAndAProfile()
{
    // The memory is keyed by the drive's root. The stick has no entry and shows "Music", while the
    // card brings up "Car".
    m_memory->folders[kCard.root] = "Car";
    StickWindow* window = open();
    auto* target = control<QComboBox>(window, "TargetCombo");
    // The two drives and the entry for another folder.
    QCOMPARE(target->count(), 3);
    QCOMPARE(target->currentIndex(), 0);
    QCOMPARE(target->itemText(2), text("Other folder..."));
    QCOMPARE(control<QLineEdit>(window, "MusicFolder")->text(), text("Music"));
    // The keyboard chooses the card, and the card's own music folder comes with it.
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Down);
    QCOMPARE(window->rules().targetIndex(), 1);
    QCOMPARE(control<QLineEdit>(window, "MusicFolder")->text(), text("Car"));
    // MB and GB go in steps of 1024: 512 MiB free of 4 GiB.
    QCOMPARE(control<QLabel>(window, "TargetText")->text(), text("512.0 MB free of 4.00 GB"));

    // Other folder... cancelled: the list goes back to the card.
    StickFolderDialog::setAnswerer([](QFileDialog&) { return std::optional<QString>(); });
    // Down moves from the card to "Other folder...", which asks for a folder. An answer without a
    // value is a cancel, so the choice must return to index 1 and no entry may be added.
    QTest::keyClick(target, Qt::Key_Down);
    QCOMPARE(target->currentIndex(), 1);
    QCOMPARE(target->count(), 3);

    auto* profile = control<QComboBox>(window, "ProfileCombo");
    QCOMPARE(profile->currentText(), text("Car stereo"));
    QVERIFY(control<QPushButton>(window, "CustomOptions")->isHidden());
    profile->setFocus();
    QTest::keyClick(profile, Qt::Key_Down);
    QCOMPARE(window->rules().profile(), StickProfile::Phone);
    QCOMPARE(control<QLabel>(window, "ProfileNote")->text(),
        text("Every music file as it is, with an M3U8 playlist that shows titles and artists."));

    // Megabytes typed instead of the free space.
    QVERIFY(!control<QLineEdit>(window, "BudgetText")->isEnabled());
    QTest::mouseClick(control<QRadioButton>(window, "BudgetMegabytes"), Qt::LeftButton);
    QVERIFY(control<QLineEdit>(window, "BudgetText")->isEnabled());
    QTest::keyClicks(control<QLineEdit>(window, "BudgetText"), QStringLiteral("700"));
    preview();
    const StickRequest request = m_runner->previews().back();
    // The card's root and the folder remembered for it, joined by a slash.
    QCOMPARE(request.options.copyTo, std::optional<std::string>("/run/media/u/CARD/Car"));
    QCOMPARE(request.options.budgetMegabytes, std::optional<double>(700.0));
    QCOMPARE(request.profile, std::string("phone"));
}

void StickWindowTest::previewShowsThePlanOffTheWindowsThread()
{
    // Written by the worker and read only after preview() has seen the plan, which cannot be there
    // before the write.
    std::thread::id previewThread;
    m_runner->onPreview = [&previewThread](const StickRequest& request, const std::atomic<bool>&) {
        previewThread = std::this_thread::get_id();
        return StickPreviewResult(PlanOf(*request.options.seed, {3 * kMiB, 5 * kMiB}, 1 * kGiB));
    };
    StickWindow* window = open();
    QVERIFY(!control<QPushButton>(window, "Fill")->isEnabled());
    preview();
    // A default id belongs to no thread, so this shows that the preview ran at all; the next check
    // shows that it ran somewhere else.
    QVERIFY(previewThread != std::thread::id());
    QVERIFY(previewThread != std::this_thread::get_id());
    const auto* plan = control<QTreeWidget>(window, "PlanList");
    QCOMPARE(plan->topLevelItemCount(), 2);
    QCOMPARE(plan->topLevelItem(1)->text(0), text("Title 2"));
    QCOMPARE(plan->topLevelItem(1)->text(1), text("Artist 2"));
    QCOMPARE(plan->topLevelItem(1)->text(2), text("5.0 MB"));
    QCOMPARE(control<QLabel>(window, "SeedText")->text(), text("Seed 11"));
    // The stick holds 1 GiB already, the two files add 3 + 5 = 8 MiB, and 1024 - 8 = 1016 MiB stay
    // free.
    QCOMPARE(control<StickSpaceBar>(window, "SpaceBar")->bar(), (SpaceBar{1 * kGiB, 8 * kMiB, 1 * kGiB - 8 * kMiB}));
    QVERIFY(control<QPushButton>(window, "Fill")->isEnabled());
    QVERIFY(control<QPushButton>(window, "DrawAgain")->isEnabled());
    QVERIFY(control<StickSpaceBar>(window, "SpaceBar")->isVisible());
    const QString legend = control<QLabel>(window, "SpaceBarLegend")->text();
    QVERIFY2(legend.contains(text("On the stick already 1.00 GB")) && legend.contains(text("Lands 8.0 MB"))
            && legend.contains(text("Stays free 1016.0 MB")),
        qPrintable(legend));
    // Nothing of a fill shows before one.
    QVERIFY(control<QProgressBar>(window, "FillProgress")->isHidden());
    QVERIFY(control<QPlainTextEdit>(window, "SummaryText")->isHidden());
}

void StickWindowTest::drawAgainShowsANewSeed()
{
    StickWindow* window = open();
    preview();
    QTest::mouseClick(control<QPushButton>(window, "DrawAgain"), Qt::LeftButton);
    // Waits for the seed's text, because the stage is already Planned from the first preview and
    // would prove nothing.
    QTRY_COMPARE(control<QLabel>(window, "SeedText")->text(), text("Seed 22"));
    QCOMPARE(m_runner->previews().back().options.seed, std::optional<std::uint64_t>(22));
}

void StickWindowTest::customOptionsReachTheRun()
{
    StickWindow* window = open();
    auto* profile = control<QComboBox>(window, "ProfileCombo");
    profile->setFocus();
    QTest::keyClick(profile, Qt::Key_End);
    QCOMPARE(window->rules().profile(), StickProfile::Custom);
    auto* custom = control<QPushButton>(window, "CustomOptions");
    QVERIFY(custom->isVisible());
    QStringList keys;
    // Called while the click below is being handled, so the keys are filled in when the click
    // returns.
    StickCustomDialog::setAnswerer([&keys](StickCustomDialog& dialog) {
        keys = mnemonics(&dialog);
        control<QComboBox>(&dialog, "CustomFormat")->setCurrentIndex(3); // Opus
        control<QSpinBox>(&dialog, "CustomKbps")->setValue(96);
        control<QCheckBox>(&dialog, "CustomSpread")->setChecked(true);
        control<QCheckBox>(&dialog, "CustomAvoidRecent")->setChecked(true);
        control<QSpinBox>(&dialog, "CustomAvoidRecentCount")->setValue(4);
        // True accepts the dialog, and false would cancel it.
        return true;
    });
    QTest::mouseClick(custom, Qt::LeftButton);
    // Ten choices, each with a key of its own.
    QStringList unique = keys;
    unique.removeDuplicates();
    // An answerer that was never called would leave the list empty and fail here.
    QCOMPARE(keys.size(), 10);
    QCOMPARE(unique.size(), keys.size());
    preview();
    const companion::PickOptions options = m_runner->previews().back().options;
    // The format and its bit rate from the dialog are joined by a colon.
    QCOMPARE(options.transcode, std::optional<std::string>("opus:96"));
    QVERIFY(options.spreadArtists);
    QCOMPARE(options.avoidRecent, std::optional<std::size_t>(4));
    QVERIFY(options.estimate);
}

void StickWindowTest::fillShowsProgressThenTheSummaryAndEjects()
{
    StickWindow* window = open();
    preview();
    shoot("vantoli-stick-plan");
    QTest::mouseClick(control<QPushButton>(window, "Fill"), Qt::LeftButton);
    // Progress comes from the worker, with the search reported before the copying, so the test
    // waits for the second report. From then on the fill stands at the gate and the checks below
    // see a steady window.
    QTRY_VERIFY(
        control<QLabel>(window, "ProgressText")->text().startsWith(text("Copying: 1 of 3 files, 2.0 MB of 6.0 MB")));
    QVERIFY(m_fill->running);
    QVERIFY(m_fill->thread != std::this_thread::get_id());
    QCOMPARE(control<QProgressBar>(window, "FillProgress")->value(), 333);
    QVERIFY(control<QProgressBar>(window, "FillProgress")->isVisible());
    QVERIFY(control<QPushButton>(window, "Cancel")->isEnabled());
    // While a fill runs, neither a new preview nor another drive may be chosen.
    QVERIFY(!control<QPushButton>(window, "Preview")->isEnabled());
    QVERIFY(!control<QComboBox>(window, "TargetCombo")->isEnabled());
    QVERIFY(control<QPushButton>(window, "Eject")->isHidden());
    shoot("vantoli-stick-filling");
    // Lets the worker go on to its outcome.
    m_fill->release = true;
    QTRY_COMPARE(window->rules().stage(), StickStage::Ended);
    const QString summary = control<QPlainTextEdit>(window, "SummaryText")->toPlainText();
    QVERIFY2(summary.startsWith(text("Filled: 3 files (6.0 MB) copied onto the stick.")), qPrintable(summary));
    // 1 GiB free less the 6 MiB copied.
    QVERIFY(summary.contains(text("1018.0 MB stays free")));
    QCOMPARE(control<QProgressBar>(window, "FillProgress")->value(), 1000);
    auto* eject = control<QPushButton>(window, "Eject");
    QVERIFY(eject->isVisible());
    // The button and the advice exclude each other: the advice is for drives that cannot be
    // ejected from here.
    QVERIFY(control<QLabel>(window, "EjectAdvice")->isHidden());
    shoot("vantoli-stick-done");
    QTest::mouseClick(eject, Qt::LeftButton);
    QTRY_COMPARE(control<QLabel>(window, "Notice")->text(), text("The stick STICK can be taken out now."));
    // The ejector gets the drive's root, not the music folder below it.
    QCOMPARE(m_ejector->ejected, std::vector<std::string>{"/media/u/STICK"});
    QVERIFY(eject->isHidden());
}

void StickWindowTest::cancelMidFill()
{
    StickWindow* window = open();
    preview();
    QTest::mouseClick(control<QPushButton>(window, "Fill"), Qt::LeftButton);
    QTRY_VERIFY(control<QLabel>(window, "ProgressText")->text().startsWith(text("Copying: 1 of 3")));
    // The window answers while the run goes on: the keyboard reaches Cancel.
    QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>(window, "Cancel"));
    QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(window->rules().stage(), StickStage::Ended);
    // The gate is still shut and its own limit of 30 seconds is longer than the wait above, so it
    // was the stop flag that ended the run.
    QVERIFY(!m_fill->release);
    const QString summary = control<QPlainTextEdit>(window, "SummaryText")->toPlainText();
    QVERIFY2(summary.startsWith(text("Cancelled: 1 file (2.0 MB) landed before the stop")), qPrintable(summary));
    QVERIFY(!summary.contains(text("Filled")));
    QCOMPARE(control<QLabel>(window, "ProgressText")->text(), text("Cancelled."));
}

void StickWindowTest::ejectHiddenWhereItCannotBeReached()
{
    // Both are set before the window opens: the ejector cannot be reached, and an open gate lets
    // the fill run straight through.
    m_ejector->canReach = false;
    m_fill->release = true;
    StickWindow* window = open();
    preview();
    QTest::mouseClick(control<QPushButton>(window, "Fill"), Qt::LeftButton);
    QTRY_COMPARE(window->rules().stage(), StickStage::Ended);
    QVERIFY(control<QPushButton>(window, "Eject")->isHidden());
    auto* advice = control<QLabel>(window, "EjectAdvice");
    QVERIFY(advice->isVisible());
    QVERIFY(advice->text().contains(text("unmount it from the file manager")));
    QVERIFY(m_ejector->ejected.empty());
}

void StickWindowTest::aFailureIsShownWithItsReason()
{
    // A fill returns either an outcome or a failure. This one fails at once, with the three parts
    // that the notice joins into one sentence.
    m_runner->onFill = [](const StickRequest&, StickObserver&, const std::atomic<bool>&) -> StickFillResult {
        return StickFailure{"cannot use the folder", "/media/u/STICK/Music", "Read-only file system"};
    };
    StickWindow* window = open();
    preview();
    QTest::mouseClick(control<QPushButton>(window, "Fill"), Qt::LeftButton);
    QTRY_COMPARE(window->rules().stage(), StickStage::Ended);
    auto* notice = control<QLabel>(window, "Notice");
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(),
        text("The fill did not finish: cannot use the folder /media/u/STICK/Music: Read-only file system"));
    // A failed run must not leave a summary that reads like a success.
    QVERIFY(!control<QPlainTextEdit>(window, "SummaryText")->toPlainText().contains(text("Filled")));
    QCOMPARE(control<QLabel>(window, "ProgressText")->text(), text("The fill failed."));
}

void StickWindowTest::closingMidFillStopsTheRun()
{
    StickWindow* window = open();
    preview();
    QTest::mouseClick(control<QPushButton>(window, "Fill"), Qt::LeftButton);
    // Without this wait the window could close before the worker has entered the fill, and no run
    // would be there to stop.
    QTRY_VERIFY(m_fill->running);
    window->close();
    m_window.reset(); // joins the run, which the close stopped
    QVERIFY(!m_fill->running);
    // The gate was never opened, so the run did not end by finishing its copies.
    QVERIFY(!m_fill->release);
}

void StickWindowTest::withoutTheMediaLibraries()
{
    StickWindow* window = open(false);
    QVERIFY(
        control<QLabel>(window, "ProfileNote")->text().contains(text("MP3 files only and copies them as they are")));
    preview();
    // Without the media libraries the default profile asks for MP3 files alone, and the next check
    // shows that it asks for no conversion.
    QCOMPARE(m_runner->previews().back().options.formats, StringList{"mp3"});
    QCOMPARE(m_runner->previews().back().options.transcode, std::optional<std::string>());

    auto* profile = control<QComboBox>(window, "ProfileCombo");
    profile->setFocus();
    QTest::keyClick(profile, Qt::Key_End);
    // What the dialog offers, read while it is up.
    std::vector<bool> offered;
    std::vector<bool> enabled;
    StickCustomDialog::setAnswerer([&offered, &enabled](StickCustomDialog& dialog) {
        const auto* formats
            = qobject_cast<const QStandardItemModel*>(control<QComboBox>(&dialog, "CustomFormat")->model());
        for (int row = 0; row < formats->rowCount(); ++row) {
            offered.push_back(formats->item(row)->isEnabled());
        }
        enabled = {control<QCheckBox>(&dialog, "CustomSpread")->isEnabled(),
            control<QCheckBox>(&dialog, "CustomMaxPerArtist")->isEnabled(),
            control<QSpinBox>(&dialog, "CustomKbps")->isEnabled()};
        // Changed and then cancelled, so the last check of this test shows that a cancel drops the
        // change.
        control<QCheckBox>(&dialog, "CustomAlbums")->setChecked(true);
        return false; // Cancel keeps the choices as they were
    });
    QTest::mouseClick(control<QPushButton>(window, "CustomOptions"), Qt::LeftButton);
    // As they are and MP3 only; none of the conversions.
    QCOMPARE(offered, (std::vector<bool>{true, true, false, false, false}));
    QCOMPARE(enabled, (std::vector<bool>{false, false, false}));
    QVERIFY(!window->rules().custom().albums);
}

// The window needs a QApplication, which this main makes before the tests run.
QTEST_MAIN(StickWindowTest)
#include "stick_window_test.moc"
