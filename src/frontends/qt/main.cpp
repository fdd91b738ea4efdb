#include "frontends/qt/splash.h"

#include <QApplication>

int main(int, char*[])
{
    // The program reads no command line. Qt would take options such as -reverse, -platform or -style
    // from the arguments it is given, so it is given the program's name alone.
    char programName[] = "vantoli";
    char* arguments[] = {programName, nullptr};
    int argumentCount = 1;
    QApplication app(argumentCount, arguments);
    auto* splash = new vantoli::frmSplash;
    splash->show();
    return QApplication::exec();
}
