/*
 * Sets up the main window around its content and keeps it within the screen. fit() does the
 * arithmetic without touching the window; the other methods measure the screen and apply its
 * results.
 */
#include "ui/window/MainWindow.h"

#include "ui/browser/QuickLook.h"
#include "ui/kit/ScreenRoom.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/ContentView.h"

#include <QPalette>

#include <optional>

MainWindow::MainWindow(AppState* state, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Cairnkeeper"));
    // The content takes the theme's accent where it marks something (selection, focus).
    QPalette tint;
    tint.setColor(QPalette::Highlight, ThemeColors::current().accent.resolve(std::optional<Appearance>()));
    tint.setColor(QPalette::HighlightedText, QColor(0x16, 0x16, 0x18));
    setPalette(tint);
    if (state) {
        m_quickLook = new QuickLook(state, this, this);
        setCentralWidget(new ContentView(*state, m_quickLook, this));
    }
    fitInto(ScreenRoom::availableArea(*this));
}

ContentView* MainWindow::contentView() const
{
    return qobject_cast<ContentView*>(centralWidget());
}

MainWindow::Fit MainWindow::fit(const QRect& available, const QMargins& frame, const QSize& chrome)
{
    const QSize room = ScreenRoom::roomFor(frame, available);
    if (!room.isValid())
        return {firstSize, ContentView::leastSize};
    // With a room of 1000 by 700 and chrome of 0 by 30, the content may ask for at most 1000 by
    // 670.
    const QSize contentRoom = (room - chrome).expandedTo(QSize(0, 0));
    return {firstSize.boundedTo(room), ContentView::leastSize.boundedTo(contentRoom)};
}

void MainWindow::fitInto(const QRect& available)
{
    // The least size is lowered first, since a window cannot be resized below its minimum. The
    // resize needs only the window's size, so no chrome is passed.
    fitLeastSize(available);
    resize(fit(available, ScreenRoom::frameOf(*this), QSize()).size);
}

void MainWindow::fitLeastSize(const QRect& available)
{
    ContentView* content = contentView();
    if (!content)
        return;
    // What the window holds around its content: its least size beyond the content's.
    const QSize chrome = (minimumSizeHint() - content->minimumSize()).expandedTo(QSize(0, 0));
    content->setMinimumSize(fit(available, ScreenRoom::frameOf(*this), chrome).least);
}

// The screen is measured again each time the window goes from hidden to shown, as it may have
// changed meanwhile.
void MainWindow::setVisible(bool visible)
{
    // Before the layout sets the window's least size from the content's.
    if (visible && !isVisible())
        fitLeastSize(ScreenRoom::availableArea(*this));
    QMainWindow::setVisible(visible);
}
