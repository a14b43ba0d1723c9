#include "catalog/Database.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Cairnkeeper"));
    QApplication::setApplicationName(QStringLiteral("Cairnkeeper"));
    QApplication::setApplicationVersion(QStringLiteral(CK_VERSION));

    // The catalog knows no widgets; the application shows its fatal stop to the user.
    Database::setFatalStopHook([](const QString& message) {
        QMessageBox::critical(nullptr, QStringLiteral("Cairnkeeper"), message);
    });

    MainWindow window;
    window.show();
    return app.exec();
}
