#pragma once

#include "ui/kit/GlassRoundButton.h"
#include "volumes/MountedVolume.h"

#include <QPointer>

class AppState;
class QMenu;

// The round plus button at the end of the toolbar row and its menu of ways to grow the archive:
// add a drive chosen in a folder panel, add one of the connected volumes not yet in it, let the
// ignored volumes be offered again, or start a new group. The menu is filled anew from the
// coordinator each time it opens; its items only call the coordinator (one, the catalog through
// it). The button keeps nothing but its hover.
class AddMenu : public GlassRoundButton {
    Q_OBJECT
public:
    explicit AddMenu(AppState& state, QWidget* parent = nullptr);

    // The menu as it is filled when it opens.
    QMenu* items() const { return m_menu; }
    // Fills the menu from the coordinator's state now.
    void rebuild();

    // "<name> — <capacity>", and " (disk image)" after a disk image's.
    static QString volumeLabel(const MountedVolume& volume);

private:
    QPointer<AppState> m_state;
    QMenu* m_menu;
};
