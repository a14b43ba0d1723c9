#pragma once

#include <QWidget>

class AppState;
class QComboBox;
class Settings;
class SettingsToggle;

// The General pane: how a new drive is handled, the order of connected drives, when known drives
// are rescanned and whether the application starts at login. Every control writes its setting the
// moment a person changes it; showing the pane writes nothing.
class GeneralPane : public QWidget {
    Q_OBJECT
public:
    GeneralPane(AppState& state, Settings& settings, QWidget* parent = nullptr);

    SettingsToggle* askOnConnect() const { return m_askOnConnect; }
    SettingsToggle* askDetails() const { return m_askDetails; }
    SettingsToggle* askPurchase() const { return m_askPurchase; }
    SettingsToggle* connectedFirst() const { return m_connectedFirst; }
    QComboBox* rescan() const { return m_rescan; }
    SettingsToggle* launchAtLogin() const { return m_launchAtLogin; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLaunchAtLogin();

    AppState& m_state;
    Settings& m_settings;
    SettingsToggle* m_askOnConnect;
    SettingsToggle* m_askDetails;
    SettingsToggle* m_askPurchase;
    SettingsToggle* m_connectedFirst;
    QComboBox* m_rescan;
    SettingsToggle* m_launchAtLogin;
};
