#pragma once

#include "core/UserPrompts.h"
#include "volumes/MountedVolume.h"

#include <QMargins>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class FlagPanel;
class Scheduler;

// The notice that asks about a newly connected volume: a small floating window under the tray
// icon with "Add & Scan", "Ignore" and "Not Now". It never takes the application to the front,
// closes by itself after 20 s unless the pointer rests on it, and answers exactly once.
//
// Wayland places windows itself and ignores "stay on top", so there the notice may come up
// elsewhere (often centred); everything else works the same.
class ConnectFlag : public QObject {
    Q_OBJECT
public:
    using Choice = UserPrompts::ConnectChoice;
    using Finish = std::function<void(Choice)>;
    // The screen rectangle of the tray icon, when there is one.
    using Anchor = std::function<std::optional<QRect>()>;

    static constexpr int autoCloseMs = 20000;

    // The scheduler times the automatic close (the application's own timer when none is given).
    explicit ConnectFlag(Anchor anchor = {}, Scheduler* scheduler = nullptr, QObject* parent = nullptr);
    ~ConnectFlag() override;

    // Closes a notice still open with `dismiss`, then shows one for the volume.
    void show(const MountedVolume& volume, Finish finish);
    // Ends the notice on screen with the answer; nothing happens when none is open.
    void close(Choice choice);

    // The pointer entered (the timer stops) or left the notice (a full 20 s start again).
    void hoverChanged(bool inside);

    // The notice on screen; none once it closed (it may still be fading out).
    FlagPanel* panel() const;
    bool timerRunning() const { return m_timerRunning; }

    // Where the notice's window goes, given the card's size and the clear margin around it: the
    // card centred under the anchor, else at the top right of the available area 12 px from its
    // right edge; kept 8 px inside the area (the left bound gives way when the card is too wide);
    // 6 px below the area's top, or, with an anchor in the lower half (a bottom panel), its bottom
    // 6 px above the area's bottom; and never over the anchor: 6 px below it (above it, at the
    // bottom) when the anchor reaches into the area.
    static QPoint position(const std::optional<QRect>& anchor, const QSize& card, const QMargins& margin,
                           const QRect& available);

private:
    void startTimer();
    void stopTimer();

    Anchor m_anchor;
    Scheduler* m_scheduler;
    QPointer<FlagPanel> m_panel;
    // Notices still fading out: they delete themselves, or go with the controller.
    QList<QPointer<FlagPanel>> m_fading;
    Finish m_finish;
    bool m_timerRunning = false;
    // Raised at every start and stop: a scheduled close of an older start does nothing.
    quint64 m_timerToken = 0;
};
