// Load Set and Save Set through Qt's own file dialog, shown for real and answered in its file name box.
// Qt's dialog keeps its history, its last folder and its layout in the settings file all Qt programs
// share (QtProject.conf under XDG_CONFIG_HOME) and reads them back when the next one opens; the
// program must keep no state but its set files and session.vtl. Qt finds its settings folder once,
// at the first use, so the whole program runs in one fixture made before Qt starts.
#include "frontends/qt/form1.h"
#include "frontends/qt/string_list_model.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>

using vantoli::Form1;
using vantoli::StringList;
using namespace vantoli::testing;

namespace
{

// Every file and folder below `top`, relative to it.
QStringList everythingBelow(const std::string& top)
{
    QStringList found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        found.append(QString::fromStdString(std::filesystem::relative(entry.path(), top).generic_string()));
    }
    found.sort();
    return found;
}

} // namespace

class DialogStateTest : public QObject
{
    Q_OBJECT

public:
    explicit DialogStateTest(const WindowFixture& fixture)
        : m_fixture(fixture)
    { }

private slots:
    void cleanup();

    void settingsOfOtherQtProgramsAreNeitherReadNorChanged();
    void nothingIsKeptButTheSetFileAndTheSession();

private:
    Form1* openWindow() { return OpenWindow(m_window); }
    // Clicks `button`; once its dialog is up, `look` sees it, then `fileName` goes into the dialog's
    // file name box and Enter is pressed there.
    void throughTheDialog(const char* button, const QString& fileName, std::function<void(QFileDialog&)> look = {});
    std::string config(std::string_view relative = {}) const;

    const WindowFixture& m_fixture;
    QPointer<Form1> m_window;
};

void DialogStateTest::cleanup()
{
    CloseWindow(m_window);
    for (const std::string& folder : {config(), m_fixture.work()}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::filesystem::remove_all(entry.path());
        }
    }
}

std::string DialogStateTest::config(std::string_view relative) const
{
    return m_fixture.tree().path("home/.config" + (relative.empty() ? std::string() : "/" + std::string(relative)));
}

void DialogStateTest::throughTheDialog(
    const char* button, const QString& fileName, std::function<void(QFileDialog&)> look)
{
    bool answered = false;
    QTimer::singleShot(0, m_window, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (look) {
            look(*dialog);
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        // Set, not typed: typing would open the completer's list, which takes the Enter.
        name->setText(fileName);
        QTest::keyClick(name, Qt::Key_Return);
        answered = true;
    });
    QTest::mouseClick(control<QPushButton>(m_window, button), Qt::LeftButton);
    QVERIFY(answered);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// What another Qt program left there: a history, a last folder, a sidebar entry and a layout.
void DialogStateTest::settingsOfOtherQtProgramsAreNeitherReadNorChanged()
{
    const std::string elsewhere = m_fixture.tree().dir("elsewhere");
    const QString elsewhereUrl = QUrl::fromLocalFile(shown(elsewhere)).toString();
    const std::string left = "[FileDialog]\nhistory=" + elsewhereUrl.toStdString()
        + "\nlastVisited=" + elsewhereUrl.toStdString() + "\nshortcuts=" + elsewhereUrl.toStdString()
        + "\nsidebarWidth=7\nviewMode=List\nqtVersion=" QT_VERSION_STR "\n";
    m_fixture.tree().write("home/.config/QtProject.conf", left);

    openWindow();
    QStringList history;
    QList<QUrl> sidebar;
    QString folder;
    QFileDialog::ViewMode mode = QFileDialog::List;
    throughTheDialog("SaveSet", shown(m_fixture.work("car.vtl")), [&](QFileDialog& dialog) {
        history = dialog.history();
        sidebar = dialog.sidebarUrls();
        folder = dialog.directory().absolutePath();
        mode = dialog.viewMode();
    });
    QVERIFY2(!history.contains(shown(elsewhere)), qPrintable(history.join(u' ')));
    QVERIFY(!sidebar.contains(QUrl::fromLocalFile(shown(elsewhere))));
    QCOMPARE(folder, shown(m_fixture.work()));
    QCOMPARE(mode, QFileDialog::Detail);
    QVERIFY(std::filesystem::exists(m_fixture.work("car.vtl")));

    CloseWindow(m_window);
    QCOMPARE(ReadBytes(config("QtProject.conf")), left);
    QCOMPARE(everythingBelow(config()), QStringList{"QtProject.conf"});
}

void DialogStateTest::nothingIsKeptButTheSetFileAndTheSession()
{
    m_fixture.tree().dir("work/Jazz");
    openWindow();
    QTest::mouseClick(control<QPushButton>(m_window, "AddDir"), Qt::LeftButton);
    throughTheDialog("SaveSet", shown(m_fixture.work("Jazz/car.vtl")));
    QCOMPARE(ReadBytes(m_fixture.work("Jazz/car.vtl")), " 1 \r\n" + m_fixture.work() + "\r\n 0 \r\n");
    QTest::mouseClick(control<QPushButton>(m_window, "ClearSet"), Qt::LeftButton);
    throughTheDialog("LoadSet", shown(m_fixture.work("Jazz/car.vtl")));
    QCOMPARE(rows(control<QListView>(m_window, "SearchDirList")), StringList{m_fixture.work()});
    CloseWindow(m_window);

    QCOMPARE(everythingBelow(m_fixture.tree().path("home")), QStringList{".config"});
    QCOMPARE(everythingBelow(m_fixture.work()), (QStringList{"Jazz", "Jazz/car.vtl", "session.vtl"}));
}

int main(int argc, char* argv[])
{
    const WindowFixture fixture;
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    DialogStateTest test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "dialog_state_test.moc"
