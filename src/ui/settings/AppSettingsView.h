#pragma once

#include <QWidget>

class AppState;
class QListWidget;
class QStackedWidget;
class Settings;

// The settings window's root: the panes in a list on the left, the chosen one on the right. The
// chosen pane is kept in the setting `settingsPane`; the window opens on it again.
class AppSettingsView : public QWidget {
    Q_OBJECT
public:
    enum class Pane { general, theme, media };

    AppSettingsView(AppState& state, Settings& settings, QWidget* parent = nullptr);

    // The pane a stored text selects: exact raw texts only, anything else shows General.
    static Pane paneFor(const QString& stored);
    static QString rawText(Pane pane);
    static QString title(Pane pane);

    Pane shownPane() const;
    // As a click on the pane's row.
    void choose(Pane pane);

private:
    AppState& m_state;
    Settings& m_settings;
    QListWidget* m_list;
    QStackedWidget* m_panes;
};
