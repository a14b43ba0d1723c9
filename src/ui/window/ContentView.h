#pragma once

#include "ui/window/ContentRules.h"
#include "ui/window/DetailViews.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class QuickLook;
class DetailStack;
class Presentations;
class QAction;
class QSplitter;
class Settings;
class ToolbarRow;

// The main window's content: the sidebar beside the detail column. The column, on the theme's
// background, holds the toolbar row, the detail view the coordinator's state selects and, when the
// detail view does not show it itself, the task list. The window's alerts and the drive settings
// sheet hang on it too.
//
// It follows the coordinator's specific signals and the five view settings, and changes only what
// a change decides anew: the whole-object changed() (every scan progress report) rebuilds nothing.
class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarMinimumWidth = 200;
    static constexpr int sidebarIdealWidth = 240;
    static constexpr int sidebarMaximumWidth = 320;
    // The least size the content keeps where its screen has room for it.
    static constexpr QSize leastSize{860, 520};

    // The views it makes preview through `quickLook`; none: they preview nothing.
    explicit ContentView(AppState& state, QuickLook* quickLook = nullptr, QWidget* parent = nullptr);
    ~ContentView() override;

    // The slots that later views fill; each takes its widget over.
    void setDetailViews(DetailViews views);
    void setSidebar(QWidget* sidebar);
    void setAddMenu(QWidget* menu);
    void setColumnSortMenu(QWidget* menu);
    void setDriveSettingsFactory(DriveSettingsFactory factory);

    // "Hide Sidebar" / "Show Sidebar", F9: the View menu's command.
    QAction* sidebarAction() const { return m_sidebarAction; }
    bool sidebarShown() const { return m_sidebarShown; }
    void setSidebarShown(bool shown);

    ToolbarRow* toolbarRow() const { return m_toolbar; }
    QWidget* sidebar() const { return m_sidebar; }
    QWidget* detailView() const;
    // The place of the task list under the detail view; shown while the window places it.
    QWidget* statusBarSlot() const { return m_statusSlot; }
    Presentations& presentations() const { return *m_presentations; }
    const ContentRules::Facts& facts() const { return m_facts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ContentRules::Facts gatherFacts() const;
    // Brings the window in line with the coordinator and the settings, touching only what changed.
    void refresh();
    void showDetail(const ContentRules::Facts& facts, bool force);
    void showControlValues();
    void selectionChanged();
    void settingChanged(const QString& key);
    // Runs each time the window content is shown (not when it comes back from minimised).
    void appearSetup();

    AppState& m_state;
    Settings& m_settings;
    QSplitter* m_splitter;
    QWidget* m_sidebar;
    QWidget* m_detailColumn;
    ToolbarRow* m_toolbar;
    DetailStack* m_detail;
    QWidget* m_statusSlot;
    Presentations* m_presentations;
    QAction* m_sidebarAction;
    DetailViews m_views;

    ContentRules::Facts m_facts;
    std::optional<ContentRules::DetailIdentity> m_identity;
    std::optional<SidebarItem> m_selection;
    bool m_sidebarShown = true;
    int m_sidebarWidth = sidebarIdealWidth;
};
