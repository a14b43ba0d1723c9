#pragma once

#include "core/UserPrompts.h"
#include "ui/kit/Motion.h"
#include "volumes/MountedVolume.h"

#include <QMargins>
#include <QWidget>

class FlagCard;
class QGraphicsOpacityEffect;

// The window of the new-drive notice: a frameless tool window above the others that appears
// without taking the focus (a click may give it the focus, then Tab goes round its buttons).
//
// Where the window system composites, the card floats with a soft shadow in a clear margin and
// the window paints its own appear (fading in while sliding 12 px down; no slide with reduce
// motion) and its 0.18 s fade-out: Wayland ignores moves of a window, and Wayland and X11 without
// compositing ignore a window's opacity. Without compositing the window is the card, opaque, with
// a 1 px edge, and comes and goes at once.
class FlagPanel : public QWidget {
    Q_OBJECT
public:
    explicit FlagPanel(const MountedVolume& volume);

    FlagCard* card() const { return m_card; }
    bool composited() const { return m_composited; }
    // Room around the card for its shadow; none without compositing.
    QMargins shadowMargins() const { return m_margins; }
    static QMargins shadowMargins(bool composited);

    // Shows the window (without activating it) and plays the appear.
    void appear();
    // Fades out, then hides and deletes itself. Its buttons no longer count from here on.
    void fadeOut();
    bool fading() const { return m_fading; }
    // How far the card is shown: its opacity, 0 to 1.
    qreal opacity() const;
    // The card's drop while it appears (0 at rest, up to −12).
    qreal slide() const;

    static constexpr qreal slideDistance = 12;
    static constexpr double fadeSeconds = 0.18;

signals:
    void chosen(UserPrompts::ConnectChoice choice);
    void hovered(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    FlagCard* m_card;
    bool m_composited;
    QMargins m_margins;
    QGraphicsOpacityEffect* m_effect = nullptr;
    AnimatedReal m_presence{0};
    bool m_fading = false;
    bool m_slides = true;
};
