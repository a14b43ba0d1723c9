#pragma once

#include <QMainWindow>

class AppState;
class ContentView;
class QuickLook;

// The application's one main window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Without a coordinator the window is empty (nothing to show yet). With one, the window makes
    // the preview its views share.
    explicit MainWindow(AppState* state = nullptr, QWidget* parent = nullptr);

    // None without a coordinator.
    ContentView* contentView() const;
    // None without a coordinator.
    QuickLook* quickLook() const { return m_quickLook; }

private:
    QuickLook* m_quickLook = nullptr;
};
