#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSize>

class AppState;
class ContentView;
class QuickLook;

// The application's one main window. It opens at its first size where its screen has room, else as
// large as the screen's available area allows; its content keeps its least size unless the screen
// is smaller still.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize firstSize{1100, 700};

    // Without a coordinator the window is empty (nothing to show yet). With one, the window makes
    // the preview its views share.
    explicit MainWindow(AppState* state = nullptr, QWidget* parent = nullptr);

    // None without a coordinator.
    ContentView* contentView() const;
    // None without a coordinator.
    QuickLook* quickLook() const { return m_quickLook; }

    // The window's size, and its content's least size, on a screen of `available` area, with the
    // window manager's `frame` around it and the window's own `chrome` (its menu bar) around the
    // content.
    struct Fit {
        QSize size;
        QSize least;
    };
    static Fit fit(const QRect& available, const QMargins& frame, const QSize& chrome);
    // Sizes the window as on a screen of `available` area. Done for the window's own screen when it
    // is made; the least size again each time it is shown, with the menu bar it has by then.
    void fitInto(const QRect& available);

    void setVisible(bool visible) override;

private:
    void fitLeastSize(const QRect& available);

    QuickLook* m_quickLook = nullptr;
};
