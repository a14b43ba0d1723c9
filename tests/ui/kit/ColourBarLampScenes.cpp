// Scenes of the drive colours, the bars, the lamps and the hover bubble.

#include "support/FailureBound.h"
#include "ui/shots/PaintedScene.h"
#include "ui/shots/Scene.h"

#include "core/Scheduler.h"
#include "platform/WindowCompositing.h"
#include "ui/kit/ColorMenuItems.h"
#include "ui/kit/ColorSwatchPicker.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverBubble.h"
#include "ui/kit/LampBlink.h"
#include "ui/kit/SizeBar.h"
#include "ui/kit/StatusLights.h"
#include "ui/kit/StorageBubble.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/UsageBar.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr int64_t TB = 1'000'000'000'000;

// Runs a delayed call at once, so a scene can open a hover bubble without waiting.
class AtOnce final : public Scheduler {
public:
    void after(int, QObject*, std::function<void()> fn) override { fn(); }
    void every(int, QObject*, std::function<void()>) override { }
};

AtOnce& atOnce()
{
    static AtOnce scheduler;
    return scheduler;
}

QColor dimmed(Appearance a)
{
    return ThemeColors::current().dim.resolve(a);
}

QWidget* colourMenu(const std::optional<QString>& selection)
{
    auto* menu = new QMenu;
    ColorMenuItems::addTo(*menu, selection, [](const std::optional<QString>&) {});
    menu->popup(QPoint(0, 0));
    return menu;
}

QWidget* picker(const std::optional<QString>& selection)
{
    auto* window = new QWidget;
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(16, 16, 16, 16);
    auto* p = new ColorSwatchPicker;
    p->setSelection(selection);
    column->addWidget(p);
    return window;
}

QWidget* focusedPicker(const QString& focus)
{
    QWidget* window = picker(QStringLiteral("navy"));
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, failureBoundMs))
        qWarning("the picker's window did not become active");
    if (auto* p = window->findChild<ColorSwatchPicker*>())
        p->button(focus)->setFocus(Qt::TabFocusReason);
    return window;
}

void moveTo(QWidget* host, QPointF position)
{
    QMouseEvent move(QEvent::MouseMove, position, host->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(host, &move);
}

} // namespace

CK_SCENE(colour_menu_teal)
{
    return colourMenu(QStringLiteral("teal"));
}

CK_SCENE(colour_menu_none)
{
    return colourMenu(std::nullopt);
}

// Reached by keyboard: the menu's Down twice, then Right: the focus ring on "cyan", beside the
// selected "teal" in the row below; the toggle shows no tick.
CK_SCENE(colour_menu_focus)
{
    auto* menu = static_cast<QMenu*>(colourMenu(QStringLiteral("teal")));
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right}) {
        QWidget* target = menu->focusWidget() ? menu->focusWidget() : menu;
        QTest::keyClick(target, key);
    }
    return menu;
}

// The focus on the selected swatch ("wine", down three times): its ring inside the focus ring.
CK_SCENE(colour_menu_focus_selected)
{
    auto* menu = static_cast<QMenu*>(colourMenu(QStringLiteral("wine")));
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
        QWidget* target = menu->focusWidget() ? menu->focusWidget() : menu;
        QTest::keyClick(target, key);
    }
    return menu;
}

// The picker with "navy" selected and the focus on "cyan", then on "navy" itself.
CK_SCENE(colour_picker_focus)
{
    return focusedPicker(QStringLiteral("cyan"));
}

CK_SCENE(colour_picker_focus_selected)
{
    return focusedPicker(QStringLiteral("navy"));
}

CK_SCENE(colour_picker_none)
{
    return picker(std::nullopt);
}

CK_SCENE(colour_picker_navy)
{
    return picker(QStringLiteral("navy"));
}

// Usage bars 150 × 7, then size bars 60 and 150 wide.
CK_SCENE(bars)
{
    return new PaintedScene(QSize(420, 280), [](QPainter& p, Appearance a) {
        const struct {
            const char* label;
            UsageBar::Values values;
        } usage[] = {
            {"capacity 0", {TB / 2, TB / 10, 0}},
            {"0.1 %", {TB / 1000, 0, TB}},
            {"40 % + 10 % blocked", {4 * TB / 10, TB / 10, TB}},
            {"0 % + 30 % blocked", {0, 3 * TB / 10, TB}},
            {"over capacity", {2 * TB, TB / 10, TB}},
            {"70 % + 60 % blocked", {7 * TB / 10, 6 * TB / 10, TB}},
        };
        p.setFont(Theme::font(11));
        qreal y = 14;
        for (const auto& u : usage) {
            p.setPen(dimmed(a));
            p.drawText(QRectF(14, y - 4, 170, 15), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(u.label));
            UsageBar::paint(p, QRectF(190, y, 150, 7), u.values, a);
            y += 26;
        }
        const double fractions[] = {0, 0.001, 0.5, 1.5};
        for (const double f : fractions) {
            p.setPen(dimmed(a));
            p.drawText(QRectF(14, y - 4, 170, 15), Qt::AlignVCenter | Qt::AlignLeft, QString::number(f));
            SizeBar::paint(p, QRectF(190, y, 60, SizeBar::height), f, a);
            SizeBar::paint(p, QRectF(262, y, 150, SizeBar::height), f, a);
            y += 26;
        }
    });
}

// Lamps at 5 and 8: offline, connected, scanning at both ends of the blink, offline while
// scanning; on the window background (left) and on a panel (right). The last column is the
// widget, kept whole with its glow margin.
CK_SCENE(lamps)
{
    auto* window = new PaintedScene(QSize(520, 200), [](QPainter& p, Appearance a) {
        p.fillRect(QRectF(260, 0, 260, 200), ThemeColors::current().panel.resolve(a));
        const struct {
            bool online, scanning;
            qreal opacity;
        } states[] = {{false, false, 1},
                      {true, false, 1},
                      {true, true, 1},
                      {true, true, LampBlink::dimmest},
                      {false, true, 1}};
        for (int side = 0; side < 2; ++side) {
            for (int row = 0; row < 2; ++row) {
                const qreal size = row == 0 ? 5 : 8;
                for (int i = 0; i < 5; ++i) {
                    const QSizeF column = StatusLights::columnSize(size);
                    const QPointF centre(side * 260 + 24 + i * 34, 40 + row * 70);
                    StatusLights::paint(p, QRectF(centre - QPointF(column.width(), column.height()) / 2, column),
                                        states[i].online, states[i].scanning, size, states[i].opacity, a);
                }
            }
        }
        p.setPen(dimmed(a));
        p.setFont(Theme::font(10));
        p.drawText(QRectF(0, 170, 520, 20), Qt::AlignCenter,
                   QStringLiteral("offline · connected · scanning (1, 0.25) · scanning offline · widget"));
    });
    for (int side = 0; side < 2; ++side) {
        for (int row = 0; row < 2; ++row) {
            auto* lights = new StatusLights(row == 0 ? 5 : 8, window);
            lights->setOnline(true);
            lights->setScanning(true);
            lights->adjustSize();
            lights->move(side * 260 + 24 + 5 * 34 - lights->width() / 2, 40 + row * 70 - lights->height() / 2);
        }
    }
    return window;
}

namespace {

// A usage bar with its blocked-space bubble open.
QWidget* bubbleOverHatch(bool composites)
{
    WindowCompositing::override(&composites);
    auto* window = new QWidget;
    window->setFixedSize(260, 130);
    auto* bar = new UsageBar(7, window, &atOnce());
    bar->setGeometry(40, 20, 150, 7);
    bar->setValues({4 * TB / 10, 2 * TB / 10, TB});
    window->show();
    if (!QTest::qWaitForWindowExposed(window, failureBoundMs))
        qWarning("the scene's window was not exposed");
    moveTo(bar, UsageBar::hatchFrame(bar->values(), bar->barRect()).center());
    WindowCompositing::override(nullptr);
    return window;
}

} // namespace

CK_SCENE(bubble_over_hatch)
{
    return bubbleOverHatch(true);
}

CK_SCENE(bubble_over_hatch_opaque)
{
    return bubbleOverHatch(false);
}

// A bubble with a long title and a colour, on a plain target near the window's right edge.
CK_SCENE(bubble_long_title)
{
    const bool composites = true;
    WindowCompositing::override(&composites);
    auto* window = new QWidget;
    window->setFixedSize(420, 120);
    const QRectF target(300, 20, 60, 14);
    new HoverBubble(
        window, 0.55, [target] { return target; },
        [] {
            return new StorageBubble(ThemeColors::current().categories.front(),
                                     QStringLiteral("Documents, spreadsheets and presentations"), 987'654'321'000);
        },
        &atOnce());
    window->show();
    if (!QTest::qWaitForWindowExposed(window, failureBoundMs))
        qWarning("the scene's window was not exposed");
    moveTo(window, target.center());
    WindowCompositing::override(nullptr);
    return window;
}
