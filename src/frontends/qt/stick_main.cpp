#include "app/stick_unbound.h"
#include "companion/options.h"
#include "frontends/qt/stick_udisks_ejector.h"
#include "frontends/qt/stick_window.h"
#include "platform/path_rules.h"

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int, char*[])
{
    // As the main window, the program reads no command line, so Qt is given none to read either.
    char programName[] = "vantoli-stick";
    char* arguments[] = {programName, nullptr};
    int argumentCount = 1;
    QApplication app(argumentCount, arguments);

    vantoli::UnboundStickRunner runner;
    vantoli::FolderOnlyDrives drives;
    vantoli::NoStickMemory memory;
    vantoli::UdisksEjector ejector;
    // The main window keeps its session in the folder the menu starts it in: the home folder.
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    vantoli::StickWindow window({drives, memory, ejector, runner}, vantoli::platform::JoinPath(home, "session.vtl"),
        vantoli::companion::MediaBuilt());
    window.show();
    return QApplication::exec();
}
