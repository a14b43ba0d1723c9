#pragma once

#include <QWidget>

class AppState;
class QScrollArea;
class Settings;
class SettingsSidebar;

// The settings window's root: the panes in a list on the left, the chosen one on the right. The
// chosen pane is kept in the setting `settingsPane`; the window opens on it again. A pane is built
// anew each time it is chosen, so its passing state starts afresh. The window keeps its fixed size
// on every screen with room for it; the pane area scrolls on a smaller one.
class AppSettingsView : public QWidget {
    Q_OBJECT
public:
    enum class Pane { general, theme, media };
    static constexpr QSize fixedSize{820, 600};

    AppSettingsView(AppState& state, Settings& settings, QWidget* parent = nullptr);

    // The pane a stored text selects: exact raw texts only, anything else shows General.
    static Pane paneFor(const QString& stored);
    static QString rawText(Pane pane);
    static QString title(Pane pane);

    Pane shownPane() const { return m_shown; }
    // The shown pane's own widget (beneath its title).
    QWidget* paneWidget() const { return m_pane; }
    QScrollArea* paneArea() const { return m_area; }
    SettingsSidebar* sidebar() const { return m_list; }
    // As a click on the pane's row.
    void choose(Pane pane);
    // Brings the window to the front. One not shown yet opens centred over `window` (the centre of
    // the screen when there is none or it is not shown), inside the available area of the screen.
    void showOver(const QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showPane(Pane pane);

    AppState& m_state;
    Settings& m_settings;
    SettingsSidebar* m_list;
    QScrollArea* m_area;
    QWidget* m_pane = nullptr;
    Pane m_shown = Pane::general;
};
