#include "ui/window/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Cairnkeeper"));
    QApplication::setApplicationName(QStringLiteral("Cairnkeeper"));
    QApplication::setApplicationVersion(QStringLiteral(CK_VERSION));

    MainWindow window;
    window.show();
    return app.exec();
}
