/*
 * Checks when a search field keeps the keyboard focus and when it hands it on, along with its
 * text, clear button, ring and mouse handling. The fixture puts the field beside a list in a
 * window that counts the input reaching it, and gives the field a fake scheduler and a callback
 * that moves the focus to the list. Showing the field queues focus checks, which run only when a
 * test fires them, so no test waits for real time. Tests that depend on those checks first make
 * the latest input event something other than a click, because a click is a reason for the field
 * to keep the focus.
 */
#include "support/CoreFakes.h"
#include "support/FailureBound.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/CurrentEvent.h"
#include "ui/kit/GlassSearchField.h"
#include "ui/kit/NotificationCenter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the key presses and mouse presses that reach it (as they would reach a window-drag area).
class Window : public QWidget {
public:
    int keys = 0;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keys;
        QWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
    // Qt delivers the second press of a double click as an event of its own, so it has to be
    // counted separately.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// A window with a sidebar list and the search field; the field hands the focus to the list.
class GlassSearchFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentEvent::install();
        auto* row = new QHBoxLayout(&window);
        sidebar = new QListWidget;
        sidebar->addItems({QStringLiteral("Overview"), QStringLiteral("Statistics")});
        field = new GlassSearchField(scheduler);
        field->setPrompt(QStringLiteral("Search all drives"));
        // The field decides when to call this; the callback does the actual move. Counting the
        // calls shows a repeated hand-off even when the list already has the focus.
        field->setFocusHandOff([this] {
            ++handOffs;
            sidebar->setFocus(Qt::OtherFocusReason);
        });
        // The layout makes both widgets children of the window, which deletes them; the fixture's
        // pointers do not own them.
        row->addWidget(sidebar);
        row->addWidget(field);
    }

    // Shows the window, active, with the latest event not a click.
    void showWindow()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, failureBoundMs));
        // The key release becomes the latest event and replaces any mouse press before it, which
        // the field would take for a click into it.
        QTest::keyRelease(&window, Qt::Key_Shift);
        ASSERT_FALSE(CurrentEvent::isLeftMouseDown());
    }

    QLineEdit* edit() const { return field->lineEdit(); }

    // Declared before the window, and so destroyed after it: the field, a child of the window, was
    // given this scheduler.
    FakeScheduler scheduler;
    Window window;
    QListWidget* sidebar = nullptr;
    GlassSearchField* field = nullptr;
    int handOffs = 0;
};

TEST_F(GlassSearchFieldTest, ShownEmptyAndFocusedItGivesTheFocusAwayOnce)
{
    showWindow();
    // One show queues two checks, with delays 0 and 300.
    EXPECT_EQ(scheduler.pending(0), 1);
    EXPECT_EQ(scheduler.pending(300), 1);
    edit()->setFocus();
    ASSERT_TRUE(field->focused());

    // The first check finds the field focused, empty and not clicked, and hands the focus on. The
    // second then finds the focus elsewhere and has nothing to do.
    scheduler.fireAfter(0);
    EXPECT_EQ(handOffs, 1);
    EXPECT_FALSE(field->focused());
    EXPECT_TRUE(sidebar->hasFocus());
    scheduler.fireAfter(300);
    EXPECT_EQ(handOffs, 1);
    EXPECT_TRUE(sidebar->hasFocus());
}

TEST_F(GlassSearchFieldTest, TheFocusTheWindowGaveBeforeItWasActiveIsGivenAwayToo)
{
    // Qt gives a new window's focus to its first focusable widget, before it is active.
    window.show();
    edit()->setFocus();
    ASSERT_TRUE(field->focused());
    // This test does not call showWindow(), which waits for activation, so it has to make the
    // latest event a non-click itself.
    QTest::keyRelease(&window, Qt::Key_Shift);
    scheduler.fireAfter(0);
    EXPECT_EQ(handOffs, 1);
    EXPECT_FALSE(field->focused());
}

TEST_F(GlassSearchFieldTest, AClickIntoTheFieldKeepsTheFocus)
{
    showWindow();
    // The button stays down while both checks run, so the press is still the latest event when
    // they ask. The release follows only after the expectations.
    QTest::mousePress(edit(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(field->focused());
    scheduler.fireAfter(0);
    scheduler.fireAfter(300);
    EXPECT_EQ(handOffs, 0);
    EXPECT_TRUE(edit()->hasFocus());
    QTest::mouseRelease(edit(), Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(GlassSearchFieldTest, APressAnywhereOnTheCapsuleFocusesTheTextAndStaysThere)
{
    showWindow();
    // Points are measured from the capsule's edge, which lies `room` inside the field. The
    // magnifier is 12.5 wide after 12 of padding, so its middle is at room + 18.25. The corner
    // case lies within the capsule's bounding rectangle but outside its rounded end.
    const qreal room = GlassSearchField::ringRoom;
    const qreal middle = field->height() / 2.0;
    const struct {
        const char* name;
        QPointF at; // in the field
        bool onCapsule;
    } cases[] = {
        {"magnifier", {room + 12 + 12.5 / 2, middle}, true},
        {"left padding", {room + 4, middle}, true},
        {"right padding", {field->width() - room - 4, middle}, true},
        {"above the text", {field->width() / 2.0, room + 2}, true},
        {"below the text", {field->width() / 2.0, field->height() - room - 2}, true},
        {"the ring's room beside the capsule", {0.5, middle}, false},
        {"the corner outside the capsule", {room + 2, room + 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Focus and count start afresh for each case, so that one case cannot pass on the result
        // of the one before.
        sidebar->setFocus();
        window.presses = 0;
        const QPoint at = c.at.toPoint();
        QTest::mousePress(field, Qt::LeftButton, {}, at);
        // Moving 20 with the button down imitates a drag, which on the capsule must not reach the
        // window either.
        QTest::mouseMove(field, at + QPoint(20, 0));
        QTest::mouseRelease(field, Qt::LeftButton, {}, at + QPoint(20, 0));
        // A double click, as the second click of it would zoom the window from its drag area.
        QTest::mouseDClick(field, Qt::LeftButton, {}, at);
        if (c.onCapsule) {
            EXPECT_EQ(window.presses, 0);
            EXPECT_TRUE(edit()->hasFocus());
        } else {
            // Both the press and the double click get through here, so the test asks for some
            // presses and not for an exact number.
            EXPECT_GT(window.presses, 0);
            EXPECT_TRUE(sidebar->hasFocus());
        }
    }
}

// The focus ring is the accent colour (#9CFF08) at 0.45 in both appearances; the first row of the
// ring's room, outside the glass, shows it over whatever lies beneath.
TEST_F(GlassSearchFieldTest, TheRingIsTheAccentAtFortyFiveHundredths)
{
    showWindow();
    const struct {
        Appearance appearance;
        QColor backdrop;
    } cases[] = {
        {Appearance::light, Qt::white},
        {Appearance::light, Qt::black},
        {Appearance::dark, Qt::black},
        {Appearance::dark, QColor(0x1C, 0x1C, 0x1E)},
    };
    const QColor accent(0x9C, 0xFF, 0x08);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.appearance == Appearance::dark ? "dark" : "light") << " over "
                                        << qPrintable(c.backdrop.name()));
        // The field inherits the window's palette, so setting it here switches the field's
        // appearance too.
        window.setPalette(appearancePalette(c.appearance));
        for (const bool focused : {true, false}) {
            if (focused)
                edit()->setFocus();
            else
                sidebar->setFocus();
            ASSERT_EQ(field->ringStrength(), focused ? 1 : 0);
            QImage image(field->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(c.backdrop);
            // DrawChildren alone leaves out the window background, which would otherwise cover the
            // backdrop filled in above.
            field->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QRgb seen = image.pixel(field->width() / 2, 0);
            const double a = focused ? 0.45 : 0;
            // Ordinary blending, channel by channel. Over white the focused ring's red is 156 ×
            // 0.45 + 255 × 0.55 = 210.45, and over black it is 70.2. Without focus `a` is 0 and
            // the backdrop itself is expected. The tolerance of 1 covers rounding.
            EXPECT_NEAR(qRed(seen), accent.red() * a + c.backdrop.red() * (1 - a), 1);
            EXPECT_NEAR(qGreen(seen), accent.green() * a + c.backdrop.green() * (1 - a), 1);
            EXPECT_NEAR(qBlue(seen), accent.blue() * a + c.backdrop.blue() * (1 - a), 1);
        }
    }
}

TEST_F(GlassSearchFieldTest, TextPresentKeepsTheFocus)
{
    // Set before the show, so the checks already find text when they run.
    field->setText(QStringLiteral("raw"));
    showWindow();
    edit()->setFocus();
    scheduler.fireAfter(0);
    scheduler.fireAfter(300);
    EXPECT_EQ(handOffs, 0);
    EXPECT_TRUE(edit()->hasFocus());
}

TEST_F(GlassSearchFieldTest, EveryShowChecksAgainButTheFindCommandDoesNot)
{
    showWindow();
    // Drops the checks queued by the first show, so that the counts below belong to the second one
    // alone.
    scheduler.calls.clear();
    field->hide();
    field->show();
    EXPECT_EQ(scheduler.pending(0), 1);
    EXPECT_EQ(scheduler.pending(300), 1);
    scheduler.calls.clear();

    sidebar->setFocus();
    NotificationCenter::shared().post(NotificationCenter::focusSearch());
    EXPECT_TRUE(edit()->hasFocus());
    // The command queues no check, so nothing will later take away the focus the user asked for.
    EXPECT_TRUE(scheduler.calls.empty());
    // Other notifications are not for the field.
    sidebar->setFocus();
    NotificationCenter::shared().post(QStringLiteral("Cairnkeeper.somethingElse"));
    EXPECT_TRUE(sidebar->hasFocus());
}

TEST_F(GlassSearchFieldTest, EscapeClearsTheTextAndKeepsTheFocus)
{
    showWindow();
    edit()->setFocus();
    QSignalSpy edited(field, &GlassSearchField::textEdited);
    QTest::keyClicks(edit(), QStringLiteral("ab"));
    // One signal for each key typed; clearing with Escape then adds a third, carrying the empty
    // text.
    EXPECT_EQ(edited.size(), 2);
    EXPECT_TRUE(field->clearButton()->isVisibleTo(field));

    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_EQ(field->text(), QString());
    ASSERT_EQ(edited.size(), 3);
    EXPECT_EQ(edited.last().at(0).toString(), QString());
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_FALSE(field->clearButton()->isVisibleTo(field));

    // With nothing to clear, nothing changes; the key never reaches the window.
    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_EQ(edited.size(), 3);
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_EQ(window.keys, 0);
}

TEST_F(GlassSearchFieldTest, TheClearButtonShowsWhileThereIsText)
{
    showWindow();
    edit()->setFocus();
    QSignalSpy edited(field, &GlassSearchField::textEdited);
    EXPECT_FALSE(field->clearButton()->isVisibleTo(field));

    // A single space counts as text: the button's visibility does not depend on a trimmed value.
    field->setText(QStringLiteral(" "));
    EXPECT_TRUE(field->clearButton()->isVisibleTo(field));
    EXPECT_EQ(field->clearButton()->toolTip(), QStringLiteral("Clear"));
    // Without this policy a click on the button could take the focus from the text, which is
    // expected to have it after clearing.
    EXPECT_EQ(field->clearButton()->focusPolicy(), Qt::NoFocus);
    // The caller's text is not the user's change.
    EXPECT_EQ(edited.size(), 0);

    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    // Clearing with the button is the user's change and is reported, unlike the setText() above.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.at(0).at(0).toString(), QString());
    EXPECT_FALSE(field->clearButton()->isVisibleTo(field));
    EXPECT_TRUE(edit()->hasFocus());
}

TEST_F(GlassSearchFieldTest, TheRingFollowsTheFocusAndThePromptIsShownAsGiven)
{
    showWindow();
    EXPECT_EQ(field->ringStrength(), 0);
    edit()->setFocus();
    EXPECT_EQ(field->ringStrength(), 1);
    sidebar->setFocus();
    EXPECT_EQ(field->ringStrength(), 0);
    EXPECT_EQ(edit()->placeholderText(), QStringLiteral("Search all drives"));
    EXPECT_EQ(field->height(), 33);
    // The text field sits inside the capsule's padding, after the magnifying glass.
    EXPECT_GE(edit()->geometry().left(), 1.5 + 12 + 12.5 + 6 - 1);
}

} // namespace
