#include "ui/settings/ConnectFlag.h"

#include "core/Scheduler.h"
#include "ui/settings/FlagCard.h"
#include "ui/settings/FlagPanel.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

Scheduler& noticeScheduler()
{
    static TimerScheduler scheduler;
    return scheduler;
}

// The first screen the anchor lies on, else the primary one.
QScreen* screenFor(const std::optional<QRect>& anchor)
{
    if (anchor) {
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->geometry().intersects(*anchor))
                return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

ConnectFlag::ConnectFlag(Anchor anchor, Scheduler* scheduler, QObject* parent)
        : QObject(parent), m_anchor(std::move(anchor)), m_scheduler(scheduler ? scheduler : &noticeScheduler())
{
}

ConnectFlag::~ConnectFlag()
{
    if (m_panel)
        delete m_panel.data();
    for (const QPointer<FlagPanel>& fading : std::as_const(m_fading))
        delete fading.data();
}

FlagPanel* ConnectFlag::panel() const
{
    return m_panel.data();
}

void ConnectFlag::show(const MountedVolume& volume, Finish finish)
{
    close(Choice::dismiss);
    m_finish = std::move(finish);

    auto* panel = new FlagPanel(volume);
    m_panel = panel;
    // A fading notice's buttons and pointer speak for nothing any more.
    connect(panel, &FlagPanel::chosen, this, [this, panel](Choice choice) {
        if (m_panel == panel)
            close(choice);
    });
    connect(panel, &FlagPanel::hovered, this, [this, panel](bool inside) {
        if (m_panel == panel)
            hoverChanged(inside);
    });

    const std::optional<QRect> anchor = m_anchor ? m_anchor() : std::nullopt;
    if (QScreen* screen = screenFor(anchor))
        panel->move(position(anchor, panel->card()->size(), panel->shadowMargins(), screen->availableGeometry()));
    panel->appear();
    startTimer();

    // Qt 6.4 has no announcement event: the alert event makes screen readers read the notice's name.
    QAccessibleEvent alert(panel, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void ConnectFlag::close(Choice choice)
{
    stopTimer();
    if (m_panel) {
        FlagPanel* panel = m_panel.data();
        m_panel.clear();
        m_fading.removeAll(nullptr);
        m_fading.append(panel);
        panel->fadeOut();
    }
    if (m_finish) {
        // Cleared before the call, so that the answer goes out once.
        Finish finish = std::move(m_finish);
        m_finish = nullptr;
        finish(choice);
    }
}

void ConnectFlag::hoverChanged(bool inside)
{
    if (!m_panel)
        return;
    if (inside)
        stopTimer();
    else
        startTimer();
}

void ConnectFlag::startTimer()
{
    const quint64 token = ++m_timerToken;
    m_timerRunning = true;
    m_scheduler->after(autoCloseMs, this, [this, token] {
        if (token == m_timerToken)
            close(Choice::dismiss);
    });
}

void ConnectFlag::stopTimer()
{
    ++m_timerToken;
    m_timerRunning = false;
}

QPoint ConnectFlag::position(const std::optional<QRect>& anchor, const QSize& card, const QMargins& margin,
                             const QRect& available)
{
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    int x = anchor ? anchor->x() + anchor->width() / 2 - card.width() / 2 : right - card.width() - 12;
    x = std::max(x, available.left() + 8);
    // When the card is wider than the area, the right-hand bound wins.
    x = std::min(x, right - card.width() - 8);
    const bool lowerHalf = anchor && anchor->y() + anchor->height() / 2 > available.y() + available.height() / 2;
    int y = lowerHalf ? bottom - card.height() - 6 : available.top() + 6;
    // A panel that reserves no strip leaves its icon inside the available area: the card keeps
    // clear of the icon it points at rather than covering it.
    if (anchor && lowerHalf)
        y = std::min(y, anchor->y() - 6 - card.height());
    else if (anchor)
        y = std::max(y, anchor->y() + anchor->height() + 6);
    return QPoint(x - margin.left(), y - margin.top());
}
