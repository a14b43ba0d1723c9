#pragma once

#include <QMainWindow>

class AppState;
class ContentView;

// The application's one main window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Without a coordinator the window is empty (nothing to show yet).
    explicit MainWindow(AppState* state = nullptr, QWidget* parent = nullptr);

    // None without a coordinator.
    ContentView* contentView() const;
};
