#pragma once

#include "core/UserPrompts.h"
#include "volumes/MountedVolume.h"

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class FlagPanel;

// The notice that asks about a newly connected volume: a small floating panel under the tray
// icon with "Add & Scan", "Ignore" and "Not Now". It never takes the application to the front,
// closes by itself after 20 s unless the pointer rests on it, and answers exactly once.
class ConnectFlag : public QObject {
    Q_OBJECT
public:
    using Choice = UserPrompts::ConnectChoice;
    using Finish = std::function<void(Choice)>;
    // The screen rectangle of the tray icon, when there is one.
    using Anchor = std::function<std::optional<QRect>()>;

    static constexpr int autoCloseMs = 20000;

    explicit ConnectFlag(Anchor anchor = {}, QObject* parent = nullptr);
    ~ConnectFlag() override;

    // Closes a notice still open with `dismiss`, then shows one for the volume.
    void show(const MountedVolume& volume, Finish finish);
    // Ends the notice on screen with the answer; nothing happens when none is open.
    void close(Choice choice);

    // The pointer entered (the timer stops) or left the notice (a full 20 s start again).
    void hoverChanged(bool inside);

    QWidget* panel() const;
    bool timerRunning() const { return m_timer.isActive(); }

    // The panel's place: centred under the anchor, else the top right of the available area,
    // kept 8 px inside the screen's available area and 6 px below its top.
    static QPoint position(const std::optional<QRect>& anchor, const QSize& panel, const QRect& available);

private slots:
    void expire();

private:
    Anchor m_anchor;
    QPointer<FlagPanel> m_panel;
    Finish m_finish;
    QTimer m_timer;
};

// The panel's content; emits its answer and the pointer's coming and going.
class FlagPanel : public QWidget {
    Q_OBJECT
public:
    explicit FlagPanel(const MountedVolume& volume);

    // "<capacity> · <type> · <brand> · <file system>", the brand and file system when known.
    static QString subtitle(const MountedVolume& volume);

signals:
    void chosen(UserPrompts::ConnectChoice choice);
    void hovered(bool inside);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
