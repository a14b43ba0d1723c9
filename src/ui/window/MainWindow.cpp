#include "ui/window/MainWindow.h"

#include "ui/browser/QuickLook.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/ContentView.h"

#include <QPalette>

#include <optional>

MainWindow::MainWindow(AppState* state, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Cairnkeeper"));
    resize(1100, 700);
    // The content takes the theme's accent where it marks something (selection, focus).
    QPalette tint;
    tint.setColor(QPalette::Highlight, ThemeColors::current().accent.resolve(std::optional<Appearance>()));
    tint.setColor(QPalette::HighlightedText, QColor(0x16, 0x16, 0x18));
    setPalette(tint);
    if (!state)
        return;
    m_quickLook = new QuickLook(state, this, this);
    setCentralWidget(new ContentView(*state, m_quickLook, this));
}

ContentView* MainWindow::contentView() const
{
    return qobject_cast<ContentView*>(centralWidget());
}
