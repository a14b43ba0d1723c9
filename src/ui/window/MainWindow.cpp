#include "ui/window/MainWindow.h"

#include "ui/window/ContentView.h"

MainWindow::MainWindow(AppState* state, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Cairnkeeper"));
    resize(1100, 700);
    if (state)
        setCentralWidget(new ContentView(*state, this));
}

ContentView* MainWindow::contentView() const
{
    return qobject_cast<ContentView*>(centralWidget());
}
