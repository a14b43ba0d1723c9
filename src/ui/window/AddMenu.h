#pragma once

#include "ui/kit/Motion.h"
#include "volumes/MountedVolume.h"

#include <QPointer>
#include <QToolButton>

class AppState;
class ControlBackground;
class QMenu;

// The round plus button at the end of the toolbar row and its menu of ways to grow the archive:
// add a drive chosen in a folder panel, add one of the connected volumes not yet in it, let the
// ignored volumes be offered again, or start a new group. The menu is filled anew from the
// coordinator each time it opens; its items only call the coordinator (one, the catalog through
// it). The button keeps nothing but its hover.
class AddMenu : public QToolButton {
    Q_OBJECT
public:
    explicit AddMenu(AppState& state, QWidget* parent = nullptr);

    // The menu as it is filled when it opens.
    QMenu* items() const { return m_menu; }
    // Fills the menu from the coordinator's state now.
    void rebuild();

    // "<name> — <capacity>", and " (disk image)" after a disk image's.
    static QString volumeLabel(const MountedVolume& volume);

    qreal hoverScale() const { return m_scale.value(); }

    // The round control's edge, and the room around it that the hovered, larger circle needs
    // (a widget paints nothing beyond its own rectangle).
    static constexpr int edge = 30;
    static constexpr int room = 1;
    static constexpr qreal glyphSize = 14;
    static constexpr qreal hoveredScale = 1.06;

    QSize sizeHint() const override { return {edge + 2 * room, edge + 2 * room}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(bool hover);

    QPointer<AppState> m_state;
    QMenu* m_menu;
    ControlBackground* m_glass;
    bool m_hover = false;
    AnimatedReal m_scale{1};
};
