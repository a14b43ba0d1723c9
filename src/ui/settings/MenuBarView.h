#pragma once

#include <QIcon>
#include <QList>
#include <QMenu>

class AppState;
class QAction;

// The tray icon's menu. It brings back the main window, carries the application's commands and
// quits; the drives' own entries join it later.
class MenuBarView : public QMenu {
    Q_OBJECT
public:
    MenuBarView(AppState& state, const QList<QAction*>& commands, QWidget* parent = nullptr);

    // The tray icon: three stacked drives with their lamps cut out, drawn once on first use.
    static const QIcon& icon();
    // One size of it (18 × 16 at scale 1).
    static QPixmap drawIcon(qreal scale);

signals:
    void openMainWindowRequested();
    void quitRequested();

private:
    AppState& m_state;
};
