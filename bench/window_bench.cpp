// Times the main window on a library: the longest stretch without handling window events while a
// pick walks the tree, and how long the playlist takes to show once the fill is over. The window
// runs offscreen in a scratch home and working folder, so its session file and playlist land there.
#include "frontends/qt/form1.h"
#include "sets/set_file.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vantoli
{
namespace
{

// Notes when the playlist's viewport paints.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A scratch folder with home/, work/ and the runtime folder Qt wants, removed at the end.
class Scratch
{
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantoli-window-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_root = pattern;
            std::filesystem::create_directories(m_root / "home" / ".config");
            std::filesystem::create_directories(m_root / "work");
            std::filesystem::create_directory(m_root / "runtime");
            std::filesystem::permissions(m_root / "runtime", std::filesystem::perms::owner_all);
        }
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool made() const { return !m_root.empty(); }
    std::filesystem::path path(const char* relative) const { return m_root / relative; }

private:
    std::filesystem::path m_root;
};

template <typename Control> Control* control(const QWidget& window, const char* name)
{
    return window.findChild<Control*>(QString::fromLatin1(name));
}

int run(int argc, char** argv, const std::string& root, const char* sizeMegabytes)
{
    Scratch scratch;
    if (!scratch.made()) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        return 1;
    }
    ::setenv("HOME", scratch.path("home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", scratch.path("home/.config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", scratch.path("runtime").c_str(), 1);
    std::filesystem::current_path(scratch.path("work"));
    if (!SaveSetFile("session.vtl", {root}, {})) {
        std::fprintf(stderr, "cannot write the session file\n");
        return 1;
    }

    QApplication app(argc, argv);
    auto* window = new Form1; // deletes itself once closed
    window->show();
    QApplication::processEvents();
    auto* list1 = control<QListView>(*window, "List1");
    auto* combo1 = control<QComboBox>(*window, "Combo1");
    auto* pickEm = control<QPushButton>(*window, "PickEm");
    if (list1 == nullptr || combo1 == nullptr || pickEm == nullptr) {
        std::fprintf(stderr, "the window lacks List1, Combo1 or PickEm\n");
        return 1;
    }
    combo1->setEditText(QString::fromLatin1(sizeMegabytes));

    QElapsedTimer clock;
    qint64 lastPump = 0;
    qint64 longestGap = 0;
    qint64 pumps = 0;
    window->setPumpObserver([&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastPump);
        lastPump = now;
        ++pumps;
    });
    // The playlist model is reset with the fill's result as soon as the fill is over.
    qint64 filled = -1;
    QObject::connect(list1->model(), &QAbstractItemModel::modelAboutToBeReset, [&] { filled = clock.nsecsElapsed(); });
    PaintWatch paints;
    list1->viewport()->installEventFilter(&paints);

    clock.start();
    pickEm->click(); // the whole pick: walk, fill, playlist, file
    const qint64 clicked = clock.nsecsElapsed();
    paints.painted = false;
    while (!paints.painted) {
        QApplication::processEvents();
    }
    const qint64 shown = clock.nsecsElapsed();
    const int entries = list1->model()->rowCount();
    window->close();

    std::printf("window pumps=%lld longestPumpGapMs=%.3f pickSeconds=%.4f playlist=%d fillToShownMs=%.3f\n",
        static_cast<long long>(pumps), static_cast<double>(longestGap) / 1e6, static_cast<double>(clicked) / 1e9,
        entries, filled < 0 ? -1.0 : static_cast<double>(shown - filled) / 1e6);
    return filled < 0 || entries == 0 ? 1 : 0;
}

} // namespace
} // namespace vantoli

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr,
            "usage: %s ROOT [MB]\n"
            "Picks from ROOT in the main window (offscreen unless QT_QPA_PLATFORM says otherwise) with a\n"
            "budget of MB megabytes (default: enough for every file).\n",
            argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::string root = std::filesystem::absolute(argv[1]).string();
    return vantoli::run(1, argv, root, argc == 3 ? argv[2] : "1000000000");
}
