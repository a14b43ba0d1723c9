#pragma once

#include <QWidget>

class GlassTextPicker;
class Settings;

// The Appearance pane: light, dark or automatic look, and the application's icon. A person's
// choice is stored and applied to the running application at once; showing the pane does neither.
class ThemePane : public QWidget {
    Q_OBJECT
public:
    explicit ThemePane(Settings& settings, QWidget* parent = nullptr);

    GlassTextPicker* appearance() const { return m_appearance; }
    GlassTextPicker* appIcon() const { return m_appIcon; }

private:
    Settings& m_settings;
    GlassTextPicker* m_appearance;
    GlassTextPicker* m_appIcon;
};
