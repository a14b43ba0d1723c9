/*
 * Checks how the segmented controls select, report and draw their pill, with icons and with text.
 * Two paths lead to a selection: a click, which reports through chosen() and may animate the pill,
 * and setSelection(), which reports nothing and puts the pill in place at once. Changes are
 * instant unless a test holds a MotionOn, so most expectations compare the pill with a segment's
 * geometry straight after the change. The remaining tests cover sizes, accessible names, and
 * presses and focus around the control.
 */
#include "support/FailureBound.h"
#include "ui/kit/GlassSegmented.h"
#include "ui/kit/GlassTextSegmented.h"
#include "ui/kit/Motion.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

// The order matters to the tests: index 0 is "grid" and index 1 is "list".
const QList<GlassSegmented::Item> layouts{
    {QStringLiteral("grid"), QStringLiteral("square.grid.2x2"), QStringLiteral("Icons")},
    {QStringLiteral("list"), QStringLiteral("list.bullet"), QStringLiteral("List")},
};

// Motion switched on for one test (the test program runs every change instantly).
struct MotionOn {
    // The switch is global to the program. Restoring it in the destructor also covers a test that
    // returns early from a failed ASSERT, so later tests still run without motion.
    MotionOn() { Motion::setInstant(false); }
    ~MotionOn() { Motion::setInstant(true); }
};

// Counts the presses that reach it.
class Host : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

TEST(GlassSegmented, AClickSelectsAndReportsAlsoTheSelectedSegment)
{
    GlassSegmented control(layouts);
    control.setSelection(QStringLiteral("grid"));
    control.show();
    QSignalSpy chosen(&control, &GlassSegmented::chosen);

    QTest::mouseClick(control.segment(1), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("list"));
    EXPECT_EQ(control.selection(), QStringLiteral("list"));
    EXPECT_EQ(control.selectedIndex(), 1);
    EXPECT_TRUE(control.segment(1)->isChecked());
    EXPECT_FALSE(control.segment(0)->isChecked());
    // With instant changes the pill is already at the clicked segment, with no event loop run in
    // between.
    EXPECT_EQ(control.pillRect(), QRectF(control.segment(1)->geometry()));

    // Clicking the selected segment changes nothing but is still reported, so a listener cannot
    // take chosen() to mean that the selection differs.
    QTest::mouseClick(control.segment(1), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toString(), QStringLiteral("list"));
    EXPECT_TRUE(control.segment(1)->isChecked()); // a click never unchecks
}

TEST(GlassSegmented, NewItemsFromInsideAClickAreSafe)
{
    GlassSegmented control(layouts);
    control.show();
    // The handler replaces the segments while the clicked one is still handling its click, so that
    // segment must survive until the click has returned.
    QObject::connect(&control, &GlassSegmented::chosen, &control, [&](const QString& id) {
        // The order is swapped: the click on index 0 reports "grid", which is at index 1 once the
        // new items are in. That is why the index expected below is 1.
        control.setItems({layouts[1], layouts[0]});
        control.setSelection(id);
    });
    QTest::mouseClick(control.segment(0), Qt::LeftButton);
    // Carries out the pending deferred deletions now, so that the child count below does not
    // include replaced segments still waiting to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(control.count(), 2);
    EXPECT_EQ(control.selection(), QStringLiteral("grid"));
    EXPECT_EQ(control.selectedIndex(), 1);
    EXPECT_EQ(control.findChildren<GlassSegment*>().size(), 2);
}

TEST(GlassSegmented, OnlyAClickMovesThePillAlongTheSpring)
{
    MotionOn motion;
    GlassSegmented control(layouts);
    control.setSelection(QStringLiteral("grid"));
    control.show();
    QSignalSpy chosen(&control, &GlassSegmented::chosen);

    // From the caller: in place at once, and not reported.
    control.setSelection(QStringLiteral("list"));
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_EQ(control.pillMove()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(control.pillRect(), QRectF(control.segment(1)->geometry()));

    QTest::mouseClick(control.segment(0), Qt::LeftButton);
    EXPECT_EQ(control.pillMove()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(control.pillMove()->duration(), Theme::spring().durationMs);
    // The caller writing the chosen value back leaves the move going.
    control.setSelection(QStringLiteral("grid"));
    EXPECT_EQ(control.pillMove()->state(), QAbstractAnimation::Running);

    // Halfway the pill lies between the two segments.
    control.pillMove()->pause();
    control.pillMove()->setCurrentTime(40);
    // The move runs from segment 1 to segment 0, so the pill's centre must lie strictly between
    // the two centres.
    const qreal x = control.pillRect().center().x();
    EXPECT_GT(x, control.segment(0)->geometry().center().x());
    EXPECT_LT(x, control.segment(1)->geometry().center().x());

    // Another value from the caller ends the move where it belongs.
    control.setSelection(QStringLiteral("list"));
    EXPECT_EQ(control.pillMove()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(control.pillRect(), QRectF(control.segment(1)->geometry()));
    // Only the click was reported; none of the caller's selections added a signal.
    EXPECT_EQ(chosen.size(), 1);
}

TEST(GlassSegmented, ASelectionThatMatchesNoItemDrawsNoPill)
{
    GlassSegmented control(layouts);
    control.setSelection(QStringLiteral("grid"));
    control.show();
    const QImage withPill = control.grab().toImage();

    control.setSelection(QStringLiteral("gallery"));
    EXPECT_EQ(control.selectedIndex(), std::nullopt);
    EXPECT_TRUE(control.pillRect().isEmpty());
    for (int i = 0; i < control.count(); ++i) {
        EXPECT_FALSE(control.segment(i)->selected());
        EXPECT_FALSE(control.segment(i)->isChecked());
    }
    // Where the pill was (left of the glyph), the glass shows again.
    const QImage without = control.grab().toImage();
    // Segments are 24 high, so 12 down is the vertical middle, and 5 in from the left stays clear
    // of the glyph. The same point is compared in all three images.
    const QPoint probe = control.segment(0)->geometry().topLeft() + QPoint(5, 12);
    EXPECT_NE(withPill.pixel(probe), without.pixel(probe));

    QTest::mouseClick(control.segment(0), Qt::LeftButton);
    EXPECT_EQ(control.selection(), QStringLiteral("grid"));
    EXPECT_EQ(control.pillRect(), QRectF(control.segment(0)->geometry()));
    // The same colour as in the first image shows that the pill is drawn again, and not just that
    // its rectangle is right.
    EXPECT_EQ(control.grab().toImage().pixel(probe), withPill.pixel(probe));
}

TEST(GlassSegmented, OneItemIsOneSegmentInItsPadding)
{
    GlassSegmented control({layouts.first()});
    control.show();
    // A top-level window may be given another size than its hint, so the hint is applied
    // explicitly before the segment's place is measured.
    control.resize(control.sizeHint());
    QCoreApplication::processEvents();
    // One 32 × 24 segment with 3 of padding on each side: 3 + 32 + 3 = 38 and 3 + 24 + 3 = 30.
    EXPECT_EQ(control.sizeHint(), QSize(38, 30));
    EXPECT_EQ(control.segment(0)->geometry(), QRect(3, 3, 32, 24));
    EXPECT_EQ(control.segment(0)->toolTip(), QStringLiteral("Icons"));
    EXPECT_EQ(control.segment(0)->accessibleName(), QStringLiteral("Icons"));
}

TEST(GlassSegmented, PressesStayInTheControlAndTheFocusStaysWhereItWas)
{
    Host window;
    auto* column = new QVBoxLayout(&window);
    auto* list = new QLineEdit;
    auto* control = new GlassSegmented(layouts);
    column->addWidget(list);
    column->addWidget(control);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, failureBoundMs));
    // The line edit holds the focus before the clicks, so any focus taken by the control would
    // show as a loss here.
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());

    // The padding and the segments' whole frames take the press.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(control->segment(1), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(window.presses, 0);
    EXPECT_EQ(control->selection(), QStringLiteral("list"));
    EXPECT_TRUE(list->hasFocus());
}

TEST(GlassTextSegmented, TwoTextSegmentsThatReportTheChosenState)
{
    GlassTextSegmented control(QStringLiteral("This Drive"), QStringLiteral("All Drives"));
    control.show();
    QSignalSpy chosen(&control, &GlassTextSegmented::chosen);

    control.setSelection(true);
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_EQ(control.selectedIndex(), 1);

    // The first click changes the state from true to false and the second repeats it; both are
    // reported, each with false.
    QTest::mouseClick(control.segment(0), Qt::LeftButton);
    QTest::mouseClick(control.segment(0), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_FALSE(chosen.at(0).at(0).toBool());
    EXPECT_FALSE(chosen.at(1).at(0).toBool());
    EXPECT_FALSE(control.selection());

    for (int i = 0; i < 2; ++i) {
        const GlassSegment* segment = control.segment(i);
        // The text is read; nothing else of its own.
        EXPECT_TRUE(segment->toolTip().isEmpty());
        EXPECT_TRUE(segment->accessibleName().isEmpty());
        // Unlike the icon segments, these carry no checked state, so the selection is read from
        // the control.
        EXPECT_FALSE(segment->isCheckable());
        EXPECT_EQ(segment->height(), 24);
        // The width follows the text: its advance in the segment's own font plus 22 for both sides
        // together. The tolerance of 1 allows for rounding.
        const int textWidth = QFontMetrics(segment->font()).horizontalAdvance(segment->text());
        EXPECT_NEAR(segment->width(), textWidth + 22, 1);
    }
    EXPECT_EQ(control.segment(0)->text(), QStringLiteral("This Drive"));
    // The segment's 24 plus 3 above and below, the same height as the icon control.
    EXPECT_EQ(control.height(), 30);
}

} // namespace
