#pragma once

class QWidget;

// What the keyboard hook needs of the preview panel, which the browser makes and owns: the panel's
// window while it is shown, so a key typed in it reaches the main window's hooks, and closing it.
class PreviewPanelControl {
public:
    // The panel's window while it is shown; none while it is hidden.
    virtual QWidget* shownPanel() const = 0;
    // Hides a shown panel; nothing otherwise.
    virtual void closePanel() = 0;

protected:
    ~PreviewPanelControl() = default;
};
