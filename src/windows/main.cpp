/*
 * Shows the splash window, then runs Qt's event loop until it quits.
 */
#include "windows/splash.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    auto* splash = new vantoli::frmSplash;
    splash->show();
    return QApplication::exec();
}
