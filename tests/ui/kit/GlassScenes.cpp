// Scenes of the toolbar row's glass controls for the screenshot program.

#include "ui/shots/Scene.h"

#include "core/Scheduler.h"
#include "support/FailureBound.h"
#include "ui/kit/ControlBackground.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GlassSearchField.h"
#include "ui/kit/GlassSegmented.h"
#include "ui/kit/GlassSlider.h"
#include "ui/kit/GlassTextSegmented.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ScaleSlider.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Shots hold still: the search field's focus checks never run.
class StillScheduler final : public Scheduler {
public:
    void after(int, QObject*, std::function<void()>) override { }
    void every(int, QObject*, std::function<void()>) override { }
};

// The scheduler is a function-local static, so it outlives the widgets a scene returns. The fields
// of all scenes can share it because it keeps no state.
StillScheduler& still()
{
    static StillScheduler scheduler;
    return scheduler;
}

// A toolbar-like row on the window background: glass controls 8 apart, their shadows and hairlines
// painted beneath them.
class GlassRow : public QWidget {
public:
    // The caption's fixed width lines up the first control of every row: 16 of margin, 150 of
    // label and 8 of spacing put it at x = 174, whatever the caption says.
    explicit GlassRow(const QString& caption)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(8);
        auto* label = new QLabel(caption);
        label->setFixedWidth(150);
        label->setFont(Theme::font(11));
        label->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(label);
    }
    // The cast relies on the layout the constructor installed. Adding a control also makes it a
    // child of the row, so the row deletes it. Stretch 0 and the centre alignment leave the
    // control at its own height.
    void add(QWidget* control) { static_cast<QHBoxLayout*>(layout())->addWidget(control, 0, Qt::AlignVCenter); }
    // The stretch takes the width left over and packs the controls to the left. It has to come
    // after the last add(), or later controls would end up at the right edge; column() calls it
    // once for each row.
    void end() { static_cast<QHBoxLayout*>(layout())->addStretch(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A child widget's painting is clipped to its own rectangle, so what a control shows
        // outside its bounds has to be drawn by its parent, here before the children paint on top.
        ControlBackground::paintOutsides(painter, this);
    }
};

// Builds the window a scene returns. The rows become its children, while the window itself has no
// parent and belongs to the caller. With no spacing here, the 10 above and below each row's
// contents leaves 20 between the controls of neighbouring rows.
QWidget* column(QList<GlassRow*> rows, int width)
{
    auto* window = new QWidget;
    window->setFixedWidth(width);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    for (GlassRow* row : rows) {
        row->end();
        layout->addWidget(row);
    }
    return window;
}

const QList<GlassSegmented::Item> layouts3{
    {QStringLiteral("grid"), QStringLiteral("square.grid.2x2"), QStringLiteral("Icons")},
    {QStringLiteral("list"), QStringLiteral("list.bullet"), QStringLiteral("List")},
    {QStringLiteral("columns"), QStringLiteral("rectangle.split.3x1"), QStringLiteral("Columns")},
};

// Takes the first `count` entries of layouts3, so 1 gives the grid item alone and 2 gives grid and
// list. A selection that is not among the ids taken, such as "gallery", leaves the control without
// a pill.
GlassSegmented* icons(int count, const QString& selection)
{
    auto* control = new GlassSegmented(layouts3.mid(0, count));
    control->setSelection(selection);
    return control;
}

// False selects the first text, "This Drive", and true the second, "All Drives".
GlassTextSegmented* scope(bool on)
{
    auto* control = new GlassTextSegmented(QStringLiteral("This Drive"), QStringLiteral("All Drives"));
    control->setSelection(on);
    return control;
}

// A click on `index` with motion on, the pill's move held where its progress first reaches `at`.
void holdMove(GlassSegmentRow* control, int index, qreal at)
{
    // Motion is on just long enough for the click to start an animated move. With it off the pill
    // would land at once and there would be nothing to hold.
    Motion::setInstant(false);
    control->segment(index)->click();
    Motion::setInstant(true);
    QVariantAnimation* move = control->pillMove();
    // Paused first, so that the event loop cannot carry the move on while the scene is being
    // captured.
    move->pause();
    // Steps through the move a millisecond at a time, because the time at which the curve reaches
    // a given progress is not known beforehand. For 0.25 it stops at the first millisecond whose
    // value is 0.25 or more. A target above 1, such as 1.05, is met only where the curve
    // overshoots; a target that is never met leaves the move at its end.
    for (int t = 0; t <= move->duration(); ++t) {
        move->setCurrentTime(t);
        if (move->currentValue().toReal() >= at)
            break;
    }
}

} // namespace

// The icon control with two and three items and with no match; the text control in both states.
CK_SCENE(glass_segmented)
{
    auto* two = new GlassRow(QStringLiteral("2 items, first"));
    two->add(icons(2, QStringLiteral("grid")));
    two->add(icons(2, QStringLiteral("list")));
    // A single segment, for comparison with the pairs beside it.
    two->add(icons(1, QStringLiteral("grid")));
    auto* three = new GlassRow(QStringLiteral("3 items, middle"));
    three->add(icons(3, QStringLiteral("list")));
    three->add(icons(3, QStringLiteral("columns")));
    auto* none = new GlassRow(QStringLiteral("no match"));
    none->add(icons(3, QStringLiteral("gallery")));
    auto* text = new GlassRow(QStringLiteral("text, off / on"));
    text->add(scope(false));
    text->add(scope(true));
    return column({two, three, none, text}, 520);
}

// Pills caught in their moves: a quarter, half and the overshoot; the text pill changing width.
CK_SCENE(glass_pill_moving)
{
    // The controls are remembered here because their moves can start only after the window has
    // been built and shown.
    QList<GlassSegmentRow*> held;
    auto* iconRow = new GlassRow(QStringLiteral("icons, 0.25 / 0.5 / 1.05"));
    for (int i = 0; i < 3; ++i) {
        auto* control = icons(3, QStringLiteral("grid"));
        iconRow->add(control);
        held.append(control);
    }
    auto* textRow = new GlassRow(QStringLiteral("text, 0.5 / appearing"));
    auto* text = scope(false);
    textRow->add(text);
    // Starts with no pill, as "gallery" matches no item, so the later click makes one appear
    // instead of moving one.
    auto* appearing = icons(3, QStringLiteral("gallery"));
    textRow->add(appearing);
    QWidget* window = column({iconRow, textRow}, 560);
    // Shown before the clicks, so that the layouts have given the segments the places the pills
    // move between.
    window->show();
    const qreal at[] = {0.25, 0.5, 1.05};
    for (int i = 0; i < 3; ++i)
        holdMove(held[i], 2, at[i]);
    holdMove(text, 1, 0.5);
    holdMove(appearing, 1, 0.5);
    return window;
}

// The search field empty, with text, and focused (empty).
CK_SCENE(glass_search)
{
    auto* empty = new GlassRow(QStringLiteral("empty"));
    auto* field1 = new GlassSearchField(still());
    field1->setPrompt(QStringLiteral("Search all drives"));
    field1->setFixedWidth(240);
    empty->add(field1);
    auto* filled = new GlassRow(QStringLiteral("with text"));
    auto* field2 = new GlassSearchField(still());
    field2->setPrompt(QStringLiteral("Search all drives"));
    field2->setText(QStringLiteral("holiday 2019"));
    field2->setFixedWidth(240);
    filled->add(field2);
    auto* focused = new GlassRow(QStringLiteral("focused"));
    auto* field3 = new GlassSearchField(still());
    field3->setPrompt(QStringLiteral("Search in “Backup Disk”"));
    field3->setFixedWidth(240);
    focused->add(field3);
    auto* scopeNext = scope(true);
    focused->add(scopeNext);
    QWidget* window = column({empty, filled, focused}, 700);
    window->show();
    window->activateWindow();
    // Runs the event loop until the window is active or the time is up. A timeout only prints a
    // warning and the scene is still returned, so the shot may then lack the focused look.
    if (!QTest::qWaitForWindowActive(window, failureBoundMs))
        qWarning("glass_search: the window did not become active");
    // Done after activation, as a widget in an inactive window does not get the keyboard focus
    // yet.
    field3->lineEdit()->setFocus();
    return window;
}

// The size control at its minimum, middle and maximum, beside the other controls.
CK_SCENE(glass_slider)
{
    auto* row = new GlassRow(QStringLiteral("min / middle / max"));
    // The ends of the range and its middle: (0.6 + 1.6) / 2 = 1.1.
    const double values[] = {0.6, 1.1, 1.6};
    for (const double v : values) {
        auto* slider = new GlassSlider(0.6, 1.6);
        slider->setValue(v);
        row->add(slider);
    }
    auto* toolbar = new GlassRow(QStringLiteral("a toolbar row"));
    toolbar->add(icons(2, QStringLiteral("grid")));
    auto* field = new GlassSearchField(still());
    field->setPrompt(QStringLiteral("Search all drives"));
    field->setFixedWidth(200);
    toolbar->add(field);
    auto* slider = new GlassSlider(0.6, 1.6);
    slider->setValue(1.0);
    toolbar->add(slider);
    QWidget* window = column({row, toolbar}, 640);
    // The field takes a new window's focus; here it is shown at rest.
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, failureBoundMs))
        qWarning("glass_slider: the window did not become active");
    // Cleared only once the window is active, since activation is when the window hands its focus
    // to a child.
    field->lineEdit()->clearFocus();
    return window;
}

// The slider's knob at rest, under the pointer and held, each at both ends and between.
CK_SCENE(glass_slider_states)
{
    const double values[] = {0.6, 1.1, 1.6};
    QList<GlassSlider*> hovered, held;
    auto* rest = new GlassRow(QStringLiteral("at rest"));
    auto* hover = new GlassRow(QStringLiteral("hovered"));
    auto* press = new GlassRow(QStringLiteral("pressed"));
    for (const double v : values) {
        auto* a = new GlassSlider(0.6, 1.6);
        a->setValue(v);
        rest->add(a);
        auto* b = new GlassSlider(0.6, 1.6);
        b->setValue(v);
        hover->add(b);
        hovered.append(b);
        auto* c = new GlassSlider(0.6, 1.6);
        c->setValue(v);
        press->add(c);
        held.append(c);
    }
    QWidget* window = column({rest, hover, press}, 640);
    // The knob positions and global coordinates used below depend on the sizes the layout gives
    // the sliders, so the window is shown first.
    window->show();
    for (GlassSlider* s : hovered) {
        const QPointF at = s->slider()->knobRect().center();
        // The event goes straight to the inner slider, so the hovered look does not depend on the
        // real pointer, and several sliders can have it at once.
        QEnterEvent enter(at, at, s->slider()->mapToGlobal(at));
        QApplication::sendEvent(s->slider(), &enter);
    }
    // There is no matching release, which keeps each knob held in the shot. The press lands on the
    // knob's centre and not elsewhere on the track.
    for (GlassSlider* s : held)
        QTest::mousePress(s->slider(), Qt::LeftButton, {}, s->slider()->knobRect().center().toPoint());
    return window;
}
