/*
 * Drives the new-drive notice and the questions that follow it without a person at the screen, and
 * checks their texts, places, timing and answers. A notice is shown through ConnectFlag, usually
 * with a FakeScheduler whose calls come due only when the test fires them, and what it answers
 * lands in an Answers recorder. A question gets a runner instead of a modal loop: the runner
 * receives the finished dialog, works its widgets by object name and returns the result code.
 * Animation, window compositing and the default locale are switches for the whole process, so a
 * test that changes one puts it back before the next test runs.
 */
#include "catalog/IsolatedName.h"
#include "platform/Settings.h"
#include "platform/WindowCompositing.h"
#include "support/CoreFakes.h"
#include "support/ReduceMotion.h"
#include "ui/kit/AlertDialog.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardFocusRing.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/WrappedText.h"
#include "ui/settings/DriveAlerts.h"
#include "ui/settings/ConnectFlag.h"
#include "ui/settings/FlagCard.h"
#include "ui/settings/FlagPanel.h"
#include "ui/settings/NoticeCloseButton.h"
#include "ui/window/UnarchivedRow.h"
#include "ui/settings/NewDrivePrompt.h"
#include "ui/settings/WidgetUserPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QWindow>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Choice = UserPrompts::ConnectChoice;

// A fully detected drive: kind, maker and icon are all set, so a preselection that ignores one of
// them shows up. Tests for undetected drives reset the fields on their own copy.
MountedVolume volume(const std::string& name = "Photos 2021")
{
    MountedVolume v;
    v.url = "/media/user/" + name;
    v.uuid = "1234-ABCD";
    v.name = name;
    v.capacity = 2'000'000'000'000;
    v.filesystem = "exfat";
    v.detectedKind = DriveKind::ssd;
    v.manufacturer = Manufacturer::samsung;
    v.suggestedIcon = IconStyle::t7;
    return v;
}

// Records every answer a notice gives.
struct Answers {
    // In the order given. Tests compare the whole list, so a second answer fails them just as a
    // wrong one does.
    std::vector<Choice> seen;
    // The callback holds this object's address: the Answers must stay where it is and outlive the
    // notice it was given to.
    ConnectFlag::Finish recorder()
    {
        return [this](Choice c) { seen.push_back(c); };
    }
};

// Searches all descendants by object name and type. Both count: the details alert has a QLabel and
// a QComboBox that are both named "icon", and T tells them apart. A miss is recorded with EXPECT,
// because gtest's ASSERT macros cannot be used in a function that returns a value.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A button's object name and the one answer that a click on it must give. The close button goes by
// "notNow".
struct ButtonCase {
    const char* button;
    Choice expected;
};

// Closing happens in two stages: the flag lets go of the panel and gives its answer within the
// click, while the window lives on to fade. The QPointer follows the window through the second
// stage, after flag.panel() has become null.
TEST(ConnectFlag, EachButtonAnswersOnceAndTheFadingNoticeAnswersNothingMore)
{
    const ButtonCase cases[] = {{"add", Choice::add}, {"ignore", Choice::ignore}, {"notNow", Choice::dismiss}};
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.button);
        // A fresh scheduler for each button, so no call left over from the previous case can fire
        // into this one.
        FakeScheduler scheduler;
        ConnectFlag flag({}, &scheduler);
        Answers answers;
        flag.show(volume(), answers.recorder());
        QPointer<FlagPanel> panel = flag.panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        child<QAbstractButton>(panel, c.button)->click();
        // Checked without running any events: the flag must be free for the next notice as soon as
        // the click returns.
        EXPECT_EQ(flag.panel(), nullptr);
        EXPECT_FALSE(flag.timerRunning());
        // The closed notice is on its way out; every further click, as during its fade, gives
        // nothing, and its timer's call is void.
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->fading());
        for (const char* other : {"add", "ignore", "notNow"})
            child<QAbstractButton>(panel, other)->click();
        // The call of the closed notice is still held by the scheduler. Firing it shows that
        // closing made it void, as a second answer would lengthen the list compared below.
        scheduler.fireAfter(ConnectFlag::autoCloseMs);
        EXPECT_EQ(answers.seen, std::vector<Choice>{c.expected});
        // The fading window deletes itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The deletion was posted as an event, and no event loop runs here to deliver it. The line
        // above asks for that event type by name, since a plain processEvents() leaves deferred
        // deletions waiting.
        EXPECT_TRUE(panel.isNull());
    }
}

// Showing a second notice must answer the first one within the same call. Afterwards the two share
// the flag but nothing else: the old window may still be there, fading, and gets clicks and
// pointer events here.
TEST(ConnectFlag, ANewNoticeDismissesTheOneOnScreenAndItsFadeSpeaksForNothing)
{
    FakeScheduler scheduler;
    ConnectFlag flag({}, &scheduler);
    Answers first, second;
    flag.show(volume("One"), first.recorder());
    // A QPointer, because the old window deletes itself after its fade and may be gone by the time
    // it is used below.
    QPointer<FlagPanel> old = flag.panel();
    flag.show(volume("Two"), second.recorder());
    EXPECT_EQ(first.seen, std::vector<Choice>{Choice::dismiss});
    EXPECT_TRUE(second.seen.empty());
    ASSERT_NE(flag.panel(), nullptr);
    EXPECT_NE(flag.panel(), old.data());
    // The characters around the name are a first-strong isolate and its closing mark. They keep
    // the name's writing direction from reaching the words around it.
    EXPECT_EQ(flag.panel()->card()->title(), QStringLiteral("Add “\u2068Two\u2069” to your archive?"));

    // The old notice's buttons, its pointer and its timer touch the new one in no way.
    if (old) {
        child<QAbstractButton>(old, "add")->click();
        // The three points are the position in the widget, in its window and on the screen. If the
        // old card still reported to the flag, this would stop the new notice's timer, which is
        // checked next.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(old->card(), &enter);
    }
    EXPECT_TRUE(flag.timerRunning());
    // One call from each show(): dismissing the first notice voids its call but does not take it
    // out of the scheduler. Both fire below, and only the second may have an effect, so each
    // recorder ends with exactly one dismissal.
    EXPECT_EQ(scheduler.pending(ConnectFlag::autoCloseMs), 2);
    scheduler.fireAfter(ConnectFlag::autoCloseMs);
    EXPECT_EQ(first.seen, std::vector<Choice>{Choice::dismiss});
    EXPECT_EQ(second.seen, std::vector<Choice>{Choice::dismiss});
}

TEST(ConnectFlag, AHostileLabelCannotTurnTheQuestionAround)
{
    ConnectFlag flag;
    Answers answers;
    // A line break, a byte that is no UTF-8 and a right-to-left override.
    flag.show(volume("Bad\nL\xff\u202eRTL"), answers.recorder());
    const QString question = QStringLiteral("Add “\u2068Bad\u21b5L\ufffd\u27e8RLO\u27e9RTL\u2069” to your archive?");
    // The override shows as a mark: it cannot reorder the label's own letters either.
    EXPECT_EQ(flag.panel()->card()->title(), question);
    // What a screen reader reads when the notice announces itself.
    EXPECT_EQ(flag.panel()->accessibleName(), question);
    // The recorder is declared after the flag and so destroyed before it. Closing here makes the
    // notice give its answer while the recorder still exists.
    flag.close(Choice::dismiss);
}

TEST(ConnectFlag, ScreenReadersReadTheQuestionAndTheDescription)
{
    // (The alert event that makes them read it out needs a platform with accessibility, which
    // the offscreen test platform is not.)
    ConnectFlag flag;
    Answers answers;
    flag.show(volume("Photos"), answers.recorder());
    // Asks Qt for the interface a screen reader would be given, so the test reads the texts the
    // way assistive software does and not through the widgets' own getters.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(flag.panel());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Add “\u2068Photos\u2069” to your archive?"));
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(flag.panel()->card());
    ASSERT_NE(card, nullptr);
    // Capacity, kind, maker and file system of the test volume, in that order: 2'000'000'000'000
    // bytes read as 2 TB.
    EXPECT_EQ(card->text(QAccessible::Description), QStringLiteral("2 TB · SSD · Samsung · exfat"));
    // Its buttons are read by their names.
    QStringList names;
    for (int i = 0; i < card->childCount(); ++i)
        names << card->child(i)->text(QAccessible::Name);
    // Comparing the whole list also fixes the number of children: a further child of the card that
    // the interface reports would be read out too and fail here. The order is the one Tab follows.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ignore"), QStringLiteral("Add & Scan"), QStringLiteral("Not Now")}));
    flag.close(Choice::dismiss);
}

// The pointer does not pause the timer but voids it, and leaving starts a new one at full length.
// The pending counts show this, as a voided call stays in the scheduler until it is fired.
TEST(ConnectFlag, ThePointerHoldsTheNoticeAndTheTimerDismisses)
{
    FakeScheduler scheduler;
    ConnectFlag flag({}, &scheduler);
    Answers answers;
    flag.show(volume(), answers.recorder());
    EXPECT_TRUE(flag.timerRunning());
    EXPECT_EQ(scheduler.pending(ConnectFlag::autoCloseMs), 1);

    // The pointer comes onto the card: the running timer's call is void when it comes due.
    FlagCard* card = flag.panel()->card();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Sent to the card and not to the panel: it is the card's enter and leave events that hold the
    // notice and let it go.
    QCoreApplication::sendEvent(card, &enter);
    EXPECT_FALSE(flag.timerRunning());
    scheduler.fireAfter(ConnectFlag::autoCloseMs);
    EXPECT_TRUE(answers.seen.empty());
    ASSERT_NE(flag.panel(), nullptr);

    // It leaves: a full 20 s from now, then the notice goes as dismissed.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    EXPECT_TRUE(flag.timerRunning());
    // The voided call was used up by fireAfter above, so this one can only come from the restart.
    EXPECT_EQ(scheduler.pending(ConnectFlag::autoCloseMs), 1);
    scheduler.fireAfter(ConnectFlag::autoCloseMs);
    EXPECT_EQ(answers.seen, std::vector<Choice>{Choice::dismiss});
    EXPECT_EQ(flag.panel(), nullptr);
    EXPECT_FALSE(flag.timerRunning());
}

TEST(ConnectFlag, ShowingTakesNoFocusButTheButtonsTakeTab)
{
    ConnectFlag flag;
    Answers answers;
    flag.show(volume(), answers.recorder());
    FlagPanel* panel = flag.panel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    // This flag would also keep the notice from being activated, but it would shut the keyboard
    // out for good, and the buttons could not be reached with Tab.
    EXPECT_FALSE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window system is told not to activate it (the offscreen test platform activates every
    // window it shows, so the focus itself cannot be watched here).
    ASSERT_NE(panel->windowHandle(), nullptr);
    // Qt hands the widget attribute on to the native window under this internal property name,
    // where the platform code reads it. Seeing it here shows that the attribute was set early
    // enough to reach the window.
    EXPECT_TRUE(panel->windowHandle()->property("_q_showWithoutActivating").toBool());
    // The three buttons are reachable with Tab, in their order, and clicks give them no focus.
    QWidget* order[] = {panel->card()->ignoreButton(), panel->card()->addButton(), panel->card()->closeButton()};
    for (QWidget* button : order)
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus) << button->objectName().toStdString();
    // nextInFocusChain() gives the direct neighbour whether or not it takes focus, so no other
    // widget may stand between the buttons.
    EXPECT_EQ(order[0]->nextInFocusChain(), order[1]);
    EXPECT_EQ(order[1]->nextInFocusChain(), order[2]);
    flag.close(Choice::dismiss);
}

// The notice as it really moves: the tests otherwise run with every animation at its end.
class ConnectFlagMotion : public testing::Test {
protected:
    // Turns real animation on and pretends that the window system composites, so fade and slide
    // run whatever platform the tests run on.
    void SetUp() override
    {
        Motion::setInstant(false);
        WindowCompositing::override(&m_composites);
    }
    // These switches outlive the test, so all are put back here even if a check failed. Reduced
    // motion needs it in any case, as the loop below ends with it on.
    void TearDown() override
    {
        announceReduceMotion(false);
        WindowCompositing::override(nullptr);
        Motion::setInstant(true);
    }

    // A member and not a local of SetUp(), so the address given to the override stays valid until
    // TearDown() withdraws it.
    const bool m_composites = true;
};

// Runs once with full and once with reduced motion. Reducing takes away the slide only: the fade
// in, the fade out and the self-deletion are expected both times.
TEST_F(ConnectFlagMotion, ItSlidesInUnlessMotionIsReducedFadesOutAndANewOneNeverWaits)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        announceReduceMotion(reduced);
        // The auto-close delay hangs on this scheduler, which is never fired here. However long
        // the real animations take, the notice cannot time out during the waits.
        FakeScheduler scheduler;
        ConnectFlag flag({}, &scheduler);
        Answers answers;
        flag.show(volume("One"), answers.recorder());
        QPointer<FlagPanel> first = flag.panel();
        // It starts invisible, above its place unless motion is reduced, and comes to rest.
        EXPECT_LT(first->opacity(), 1.0);
        // Negative means above the resting place. Right after show() the card must still have more
        // than half of the slide ahead of it, while with reduced motion it stands in place from
        // the start.
        if (reduced)
            EXPECT_EQ(first->slide(), 0.0);
        else
            EXPECT_LT(first->slide(), -FlagPanel::slideDistance / 2);
        // Runs the event loop so that the animation can advance, and ends as soon as the condition
        // holds. The 60 seconds are only a bound for slow machines.
        EXPECT_TRUE(QTest::qWaitFor([&] { return first->opacity() == 1.0; }, 60000));
        EXPECT_EQ(first->slide(), 0.0);
        // At rest the card lies exactly below the window's upper shadow margin, so nothing of the
        // slide remains in its geometry.
        EXPECT_EQ(first->card()->y(), first->shadowMargins().top());

        // Answered: it fades where it stands, and the next notice comes up at once.
        child<QAbstractButton>(first, "add")->click();
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->fading());
        // Shown while the first window is still fading. The new one must be a different window and
        // visible at once, without waiting for the old one to finish.
        flag.show(volume("Two"), answers.recorder());
        ASSERT_NE(flag.panel(), nullptr);
        EXPECT_NE(flag.panel(), first.data());
        EXPECT_TRUE(flag.panel()->isVisible());
        // A click on the fading one still answers nothing.
        if (first)
            child<QAbstractButton>(first, "ignore")->click();
        EXPECT_EQ(answers.seen, std::vector<Choice>{Choice::add});
        // Once the fade has run, the window deletes itself. qWaitFor() also delivers deferred
        // deletions, so the pointer can become null in here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 60000));
        flag.close(Choice::dismiss);
        // Both notices share one recorder: "add" came from the first, "dismiss" from the second
        // when it was closed, and nothing from the click during the fade.
        EXPECT_EQ(answers.seen, (std::vector<Choice>{Choice::add, Choice::dismiss}));
    }
}

// Feeds focus events straight to KeyboardFocusRing, without a window, because its state depends on
// the order of focus reasons alone.
TEST(ConnectFlag, TheButtonsRingOnlyForTheKeyboardsFocus)
{
    using R = Qt::FocusReason;
    struct Event {
        QEvent::Type type;
        R reason;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        bool ring;
    };
    // A window coming to the front gives the same reason in the third and the fifth case, yet the
    // results differ. Alone it shows no ring; after Tab and a switch to another window and back,
    // the ring returns. Losing focus to another window must therefore not forget that the keyboard
    // had brought it, while losing it through Tab must.
    const Case cases[] = {
        {"Tab", {{QEvent::FocusIn, Qt::TabFocusReason}}, true},
        {"Shift+Tab", {{QEvent::FocusIn, Qt::BacktabFocusReason}}, true},
        {"a click into the window", {{QEvent::FocusIn, Qt::ActiveWindowFocusReason}}, false},
        {"a click", {{QEvent::FocusIn, Qt::MouseFocusReason}}, false},
        {"the window went back and came to the front again",
         {{QEvent::FocusIn, Qt::TabFocusReason},
          {QEvent::FocusOut, Qt::ActiveWindowFocusReason},
          {QEvent::FocusIn, Qt::ActiveWindowFocusReason}},
         true},
        {"Tab went on", {{QEvent::FocusIn, Qt::TabFocusReason}, {QEvent::FocusOut, Qt::TabFocusReason}}, false},
    };
    for (const Case& c : cases) {
        // A new ring for each case, as it carries state from one event to the next.
        KeyboardFocusRing ring;
        for (const Event& e : c.events) {
            const QFocusEvent event(e.type, e.reason);
            if (e.type == QEvent::FocusIn)
                ring.focusIn(event);
            else
                ring.focusOut(event);
        }
        EXPECT_EQ(ring.fromKeyboard(), c.ring) << c.what;
    }
}

// The card's size goes without its shadow, while the expected point is the corner of the whole
// window, which lies up and left of the card by the margin.
struct PlaceCase {
    const char* what;
    std::optional<QRect> anchor;
    QSize card;
    QMargins margin;
    QPoint expected;
};

TEST(ConnectFlag, PlacedUnderTheAnchorAndKeptInsideTheScreen)
{
    const QRect available(0, 30, 1280, 770); // a top panel of 30
    const QSize card(360, 100);
    // Worked through for the first case: the icon's middle is 600 + 12 = 612, half the card is
    // 180, so x is 432; y is the area's top 30 plus a gap of 6. At the right edge 1275 - 180 =
    // 1095 would run out of the screen, so x is held at 1280 - 360 - 8 = 912. At the left edge
    // -175 is raised to 8. A card of 2000 cannot keep both bounds, and the right one gives -728.
    const PlaceCase cases[] = {
        {"centred under the icon", QRect(600, 0, 24, 24), card, {}, QPoint(432, 36)},
        {"no anchor: top right", std::nullopt, card, {}, QPoint(1280 - 360 - 12, 36)},
        {"right edge", QRect(1270, 0, 10, 24), card, {}, QPoint(1280 - 360 - 8, 36)},
        {"left edge", QRect(0, 0, 10, 24), card, {}, QPoint(8, 36)},
        {"too wide: the right bound wins", std::nullopt, QSize(2000, 100), {}, QPoint(1280 - 2000 - 8, 36)},
        {"bottom panel reserving no strip: above the icon", QRect(600, 776, 24, 24), card, {},
         QPoint(432, 776 - 6 - 100)},
        {"shadow margin", QRect(600, 0, 24, 24), card, QMargins(22, 14, 22, 30), QPoint(432 - 22, 36 - 14)},
        {"shadow margin, no anchor", std::nullopt, card, QMargins(22, 14, 22, 30),
         QPoint(1280 - 360 - 12 - 22, 36 - 14)},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(ConnectFlag::position(c.anchor, c.card, c.margin, available), c.expected) << c.what;
}

// A panel that reserves its strip leaves its icons outside the available area; one that reserves
// none (a tray over the desktop) leaves them inside it, where the card must not cover them.
TEST(ConnectFlag, TheCardKeepsClearOfTheIconItPointsAt)
{
    const QSize card(360, 100);
    const QMargins shadow(22, 14, 22, 30);
    struct Case {
        const char* what;
        QRect available;
        QRect anchor;
        QMargins margin;
        // The top of the card itself, without its shadow, in screen coordinates. It is the same
        // with and without a margin.
        int cardTop;
    };
    // Below the icon, the card starts 6 under the lower of two edges, the area's top and the
    // icon's bottom. With a reserved strip that is 30 + 6 = 36. With nothing reserved the icon
    // ends at 3 + 24 = 27, giving 33, where the area's top alone would give 6 and cover the icon.
    // At the bottom it mirrors: the higher of the area's bottom and the icon's top, less 6 and the
    // card's height of 100.
    const Case cases[] = {
        {"top strip reserved", QRect(0, 30, 1280, 770), QRect(600, 3, 24, 24), {}, 36},
        {"top, nothing reserved", QRect(0, 0, 1280, 800), QRect(600, 3, 24, 24), {}, 27 + 6},
        {"top, nothing reserved, with shadow", QRect(0, 0, 1280, 800), QRect(600, 3, 24, 24), shadow, 27 + 6},
        {"top, icon reaching into the area", QRect(0, 20, 1280, 780), QRect(600, 3, 24, 24), {}, 27 + 6},
        {"top, a tall panel reserving nothing", QRect(0, 0, 1280, 800), QRect(600, 10, 40, 40), {}, 50 + 6},
        {"bottom strip reserved", QRect(0, 0, 1280, 770), QRect(600, 773, 24, 24), {}, 770 - 6 - 100},
        {"bottom, nothing reserved", QRect(0, 0, 1280, 800), QRect(600, 773, 24, 24), {}, 773 - 6 - 100},
        {"bottom, nothing reserved, with shadow", QRect(0, 0, 1280, 800), QRect(600, 773, 24, 24), shadow,
         773 - 6 - 100},
        {"bottom, icon reaching into the area", QRect(0, 0, 1280, 780), QRect(600, 773, 24, 24), {}, 773 - 6 - 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = ConnectFlag::position(c.anchor, card, c.margin, c.available);
        // position() gives the window's corner. Adding the left and top margin leads back to the
        // card, which is what must stay clear of the icon; the shadow may reach over it.
        const QRect placed(at + QPoint(c.margin.left(), c.margin.top()), card);
        EXPECT_EQ(placed.top(), c.cardTop);
        EXPECT_FALSE(placed.intersects(c.anchor));
        EXPECT_TRUE(c.available.contains(placed));
        // QRect::center() rounds to whole pixels. The card and all icons here have even widths, so
        // both sides round the same way and can be compared exactly.
        EXPECT_EQ(placed.center().x(), c.anchor.center().x());
    }
}

TEST(ConnectFlag, TheWindowIsTheCardWithItsShadowOrAloneWhenNothingComposites)
{
    for (const bool composites : {true, false}) {
        SCOPED_TRACE(composites);
        WindowCompositing::override(&composites);
        ConnectFlag flag;
        Answers answers;
        flag.show(volume(), answers.recorder());
        FlagPanel* panel = flag.panel();
        // Withdrawn before the checks: the panel has to keep the mode it was shown in and not ask
        // again later.
        WindowCompositing::override(nullptr);
        const QRect card = panel->card()->geometry();
        EXPECT_EQ(card.width(), 360);
        EXPECT_GT(card.height(), 40 + 2 * 14);
        EXPECT_LE(card.height(), 600);
        EXPECT_EQ(panel->composited(), composites);
        EXPECT_EQ(panel->testAttribute(Qt::WA_TranslucentBackground), composites);
        // Fully shown once the appear has run (motion is instant in tests).
        EXPECT_EQ(panel->opacity(), 1.0);
        EXPECT_EQ(panel->slide(), 0.0);
        if (composites) {
            const QMargins m = panel->shadowMargins();
            // The margin is at least as deep as the slide, so a card that starts slideDistance
            // above its place still lies inside the window and is not cut off at the top.
            EXPECT_GE(m.top(), int(FlagPanel::slideDistance));
            EXPECT_GT(m.bottom(), m.top()) << "the shadow falls downwards";
            EXPECT_EQ(card.topLeft(), QPoint(m.left(), m.top()));
            // The window is the card plus the margins on all four sides, so there is no further
            // empty space around the shadow.
            EXPECT_EQ(panel->size(), card.size().grownBy(m));
        } else {
            // Without compositing a margin could not be transparent and would show as a frame, so
            // the card fills the window to its edges.
            EXPECT_EQ(panel->shadowMargins(), QMargins());
            EXPECT_EQ(card, panel->rect());
        }
        flag.close(Choice::dismiss);
    }
}

TEST(ConnectFlag, TheSubtitleIsTheUnarchivedVolumesOne)
{
    // The texts themselves are the row's, tested with it; here: the notice says the same.
    MountedVolume unknown = volume();
    // With no kind and no maker, the subtitle says "drive" for the kind and leaves the maker out.
    // The details question treats the same volume differently and preselects SSD.
    unknown.detectedKind.reset();
    unknown.manufacturer.reset();
    unknown.suggestedIcon = IconStyle::auto_;
    EXPECT_EQ(FlagCard(unknown).subtitle(), QStringLiteral("2 TB · drive · exfat"));
    MountedVolume unnamedFileSystem = unknown;
    unnamedFileSystem.filesystem.clear();
    MountedVolume card = volume();
    card.suggestedIcon = IconStyle::sd;
    // Four shapes of subtitle: everything known, kind and maker unknown, no file system either,
    // and a memory card. Comparing with the row's own function keeps the two places from drifting
    // apart.
    for (const MountedVolume& v : {volume(), unknown, unnamedFileSystem, card})
        EXPECT_EQ(FlagCard(v).subtitle(), UnarchivedRow::subtitle(v));
}

TEST(ConnectFlag, ALongNameWithoutSpacesStaysInTheCardInTwoLines)
{
    // The widest common letter without a single place to break: wrapping at words cannot help, so
    // the title must break inside the name and cut it.
    const std::string name(60, 'W');
    const FlagCard card(volume(name));
    const QStringList lines = card.titleLines();
    ASSERT_EQ(lines.size(), 2);
    // The name is cut with "…", its isolate still closed.
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("…\u2069"))) << lines.join(QLatin1Char('|')).toStdString();
    const QRectF column = FlagCard::textColumn(card.width());
    // Has to be the font the title is drawn in; measured in another face or size, the widths below
    // would say nothing about the card.
    const QFontMetricsF metrics(Theme::font(13, QFont::DemiBold));
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), column.width()) << line.toStdString();
    EXPECT_EQ(card.width(), 360);
    EXPECT_LE(card.height(), 600);
    // The buttons lie inside the card, right of the icon and left of the close button.
    for (const QWidget* button : {static_cast<QWidget*>(card.ignoreButton()), static_cast<QWidget*>(card.addButton())}) {
        EXPECT_TRUE(card.rect().contains(button->geometry()));
        EXPECT_LT(button->geometry().right(), card.closeButton()->geometry().left());
    }
}

TEST(ConnectFlag, AnUnderscoreInTheTitleIsDrawn)
{
    // Names like "EOS_DIGITAL": the underscore lies at the foot of its line, below the descent of
    // some faces, and must not be cut off there.
    // The face the screenshots use: DejaVu Sans Bold at 13 px.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    // Taken from the chosen face alone, without the fallback faces the isolate marks may need, so
    // the rectangle passed to paintFromTop is no taller than a plain line.
    const qreal lineHeight = QFontMetricsF(font).height();
    for (const qreal ratio : {1.0, 2.0}) {
        // At 40 the image is taller than the line, leaving room for ink that falls below the
        // line's box. At ratio 2 it has twice the pixels, while the painter keeps working in the
        // same logical units.
        QImage image(QSize(60, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The name in its isolate, whose marks may come from a fallback face with a taller box.
        WrappedText::paintFromTop(painter, QRectF(0, 0, 60, lineHeight), quotedName(QStringLiteral("_")), font,
                                  Qt::black, 2, Qt::AlignLeft);
        painter.end();
        // The quotes are drawn high up; the underscore is the only ink near the foot of the line's
        // box and below it.
        int inked = 0;
        // The rows are device pixels, hence the factor. With a line height of 16 the scan would
        // start at row 14 of 40, and at ratio 2 at row 28 of 80: the last two logical pixels of
        // the box and everything under it.
        for (int y = int((lineHeight - 2) * ratio); y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(inked, 0) << ratio;
    }
}

// Answers a question by doing what the test asks with the open dialog.
NewDrivePrompt::Runner answering(std::function<int(QDialog&)> how)
{
    // The runner stands where the dialog's modal loop would. Its return value counts as the
    // dialog's result, so Accepted makes the question read the widgets as they were left, and
    // Rejected makes it give no answer.
    return how;
}

TEST(NewDrivePrompt, DetailsArePreselectedAndConfirmedAsShown)
{
    QString message;
    const std::optional<DriveDetails> details = NewDrivePrompt::askDetails(volume(), false, answering([&](QDialog& d) {
        message = child<QLabel>(&d, "message")->text();
        // The false passed above means the date is not asked for. The check box is then absent
        // altogether and not just hidden.
        EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("purchasedCheck")), nullptr);
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(message, QStringLiteral("How should “\u2068Photos 2021\u2069” appear?"));
    ASSERT_TRUE(details);
    // The runner touched nothing, so these are the volume's own values carried through the pop-ups
    // and back.
    EXPECT_EQ(details->manufacturer, Manufacturer::samsung);
    EXPECT_EQ(details->kind, DriveKind::ssd);
    EXPECT_EQ(details->icon, IconStyle::t7);
    EXPECT_EQ(details->purchasedAt, std::nullopt);

    EXPECT_EQ(NewDrivePrompt::askDetails(volume(), false, answering([](QDialog&) { return int(QDialog::Rejected); })),
              std::nullopt);
}

TEST(NewDrivePrompt, ChangingTheMakerPicksItsIconUntilTheUserPicksOne)
{
    MountedVolume v = volume();
    v.manufacturer.reset();
    v.detectedKind.reset();
    // The icon a volume has when nothing is known about it. Setting it by hand keeps the start
    // consistent with the two fields just cleared.
    v.suggestedIcon = MountedVolume::defaultIcon(std::nullopt, std::nullopt);
    const std::optional<DriveDetails> details = NewDrivePrompt::askDetails(v, false, answering([](QDialog& d) {
        auto* maker = child<QComboBox>(&d, "maker");
        auto* kind = child<QComboBox>(&d, "kind");
        auto* icon = child<QComboBox>(&d, "icon");
        EXPECT_EQ(maker->currentText(), QStringLiteral("Unknown"));
        EXPECT_EQ(kind->currentIndex(), 1); // no detected kind reads as SSD
        const int sandisk = maker->findData(static_cast<int>(Manufacturer::sandisk));
        maker->setCurrentIndex(sandisk);
        // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user.
        // The test sends it to act as the user, and the alert relies on the difference to tell a
        // chosen icon from one it set itself.
        emit maker->activated(sandisk);
        EXPECT_EQ(icon->currentIndex(), static_cast<int>(MountedVolume::defaultIcon(Manufacturer::sandisk, DriveKind::ssd).value()));
        // Once the user chose an icon, maker and type no longer move it.
        icon->setCurrentIndex(static_cast<int>(IconStyle::rugged));
        emit icon->activated(icon->currentIndex());
        kind->setCurrentIndex(0);
        emit kind->activated(0);
        EXPECT_EQ(icon->currentIndex(), static_cast<int>(IconStyle::rugged));
        return int(QDialog::Accepted);
    }));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->manufacturer, Manufacturer::sandisk);
    // The type was changed after the icon had been chosen, so it counts in the answer although the
    // icon stayed the same.
    EXPECT_EQ(details->kind, DriveKind::hdd);
    EXPECT_EQ(details->icon, IconStyle::rugged);
}

// A suggested card icon counts as settled from the start: although the user never touches the
// icon, changing the maker does not replace it with that maker's default.
TEST(NewDrivePrompt, ACardIconStaysWhenTheMakerChanges)
{
    MountedVolume v = volume();
    v.suggestedIcon = IconStyle::sd;
    const std::optional<DriveDetails> details = NewDrivePrompt::askDetails(v, false, answering([](QDialog& d) {
        auto* maker = child<QComboBox>(&d, "maker");
        // Entry 0 of the maker list is "Unknown", which comes back as no manufacturer at all.
        maker->setCurrentIndex(0);
        emit maker->activated(0);
        return int(QDialog::Accepted);
    }));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->manufacturer, std::nullopt);
    EXPECT_EQ(details->icon, IconStyle::sd);
}

TEST(NewDrivePrompt, WithoutADetectedKindEverythingIsDrawnAndPreselectedAsSSD)
{
    MountedVolume v = volume();
    v.detectedKind.reset();
    v.suggestedIcon = IconStyle::auto_;
    NewDrivePrompt::askDetails(v, false, answering([](QDialog& d) {
        auto* kind = child<QComboBox>(&d, "kind");
        auto* icon = child<QComboBox>(&d, "icon");
        EXPECT_EQ(kind->currentText(), QStringLiteral("Solid State / Flash (SSD)"));
        // The entries stand in the order of the icon styles: imagesAre() below turns the row
        // number straight into a style. A new style therefore changes this count.
        EXPECT_EQ(icon->count(), 28);
        EXPECT_EQ(icon->iconSize(), QSize(30, 30));
        const Appearance appearance = appearanceOf(&d);
        const auto imagesAre = [&](DriveKind k) {
            for (int i = 0; i < icon->count(); ++i) {
                const IconStyle style(static_cast<IconStyleCase>(i));
                // Equal cache keys mean shared image data, not just similar pixels. This works
                // because DriveIcon::image gives the same image again for the same arguments,
                // including the appearance, which is why that is taken from this dialog.
                if (icon->itemIcon(i).cacheKey() !=
                    DriveIcon::image(k, style, std::nullopt, std::nullopt, appearance).cacheKey())
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(imagesAre(DriveKind::ssd));
        // The images keep the detected kind when Type changes.
        kind->setCurrentIndex(0);
        emit kind->activated(0);
        EXPECT_TRUE(imagesAre(DriveKind::ssd));
        // The counter-check: it shows that the two kinds have different images, so the comparison
        // above can fail at all.
        EXPECT_FALSE(imagesAre(DriveKind::hdd));
        // The alert's icon is the drive drawn as SSD.
        const QImage shown = child<QLabel>(&d, "icon")->pixmap().toImage();
        // Compared pixel by pixel this time, and against the HDD picture too, so the test would
        // notice if both kinds were drawn alike.
        const QImage ssd = DriveAlerts::alertIcon(DriveKind::ssd, IconStyle::auto_, d.palette()).pixmap(64, 64).toImage();
        const QImage hdd = DriveAlerts::alertIcon(DriveKind::hdd, IconStyle::auto_, d.palette()).pixmap(64, 64).toImage();
        EXPECT_EQ(shown, ssd);
        EXPECT_NE(shown, hdd);
        return int(QDialog::Rejected);
    }));
}

// What the user does in the details alert, in order: choose a maker (its tag, -1 "Unknown"), a
// type (its index), or an icon (its index, -2 the one already selected).
struct Step {
    enum What { maker, kind, icon } what;
    int value;
};

TEST(NewDrivePrompt, TheIconFollowsMakerAndTypeUntilChosenUnlessACardIsShown)
{
    struct Case {
        const char* what;
        std::optional<Manufacturer> maker;
        std::optional<DriveKind> kind;
        IconStyle suggested;
        std::vector<Step> steps;
        IconStyle expected;
    };
    // The data that the "Unknown" entry carries in the maker list. It goes through findData() like
    // a real maker.
    const int unknown = -1;
    // Not an index but a mark, resolved to the current row when the step runs.
    const int same = -2;
    // Traced for the second case: Samsung is chosen while the type is HDD, giving the default for
    // that pair; then type 1, SSD, is chosen and the icon moves again to Samsung's SSD default.
    // Once an icon step has come, or the suggestion was a card, later steps leave the icon alone.
    const Case cases[] = {
        {"Unknown: the standard icon of no maker", Manufacturer::samsung, DriveKind::ssd, IconStyle::t7,
         {{Step::maker, unknown}}, MountedVolume::defaultIcon(std::nullopt, DriveKind::ssd)},
        {"a maker, then a type", std::nullopt, DriveKind::hdd, IconStyle::auto_,
         {{Step::maker, int(Manufacturer::samsung)}, {Step::kind, 1}},
         MountedVolume::defaultIcon(Manufacturer::samsung, DriveKind::ssd)},
        {"Unknown with HDD", Manufacturer::westernDigital, DriveKind::hdd, IconStyle::myPassport,
         {{Step::maker, unknown}}, MountedVolume::defaultIcon(std::nullopt, DriveKind::hdd)},
        {"a card style never moves", Manufacturer::sandisk, DriveKind::ssd, IconStyle::sd,
         {{Step::maker, int(Manufacturer::lacie)}, {Step::kind, 0}, {Step::maker, unknown}}, IconStyle::sd},
        {"the same icon chosen again counts as chosen", std::nullopt, DriveKind::ssd, IconStyle::auto_,
         {{Step::icon, same}, {Step::maker, int(Manufacturer::samsung)}}, IconStyle::auto_},
        {"a chosen icon stays", Manufacturer::samsung, DriveKind::ssd, IconStyle::t7,
         {{Step::icon, int(IconStyle::rugged)}, {Step::maker, int(Manufacturer::seagate)}, {Step::kind, 0}},
         IconStyle::rugged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MountedVolume v = volume();
        v.manufacturer = c.maker;
        v.detectedKind = c.kind;
        v.suggestedIcon = c.suggested;
        const std::optional<DriveDetails> details = NewDrivePrompt::askDetails(v, false, answering([&](QDialog& d) {
            auto* maker = child<QComboBox>(&d, "maker");
            auto* kind = child<QComboBox>(&d, "kind");
            auto* icon = child<QComboBox>(&d, "icon");
            EXPECT_EQ(icon->currentIndex(), int(c.suggested.value()));
            for (const Step& step : c.steps) {
                QComboBox* box = step.what == Step::maker ? maker : step.what == Step::kind ? kind : icon;
                int index = step.value;
                if (step.what == Step::maker)
                    index = maker->findData(step.value);
                else if (step.value == same)
                    index = icon->currentIndex();
                // Choosing the row already selected changes no index, so activated below is the
                // only sign of it. The case with the same icon chosen again depends on that.
                box->setCurrentIndex(index);
                emit box->activated(index);
            }
            return int(QDialog::Accepted);
        }));
        ASSERT_TRUE(details);
        EXPECT_EQ(details->icon, c.expected) << details->icon.displayName().toStdString();
    }
}

TEST(NewDrivePrompt, TheRowsAreLabelledAtTheRightAndThePopUpsEquallyWide)
{
    NewDrivePrompt::askDetails(volume(), true, answering([](QDialog& d) {
        // Sizes and positions are only final after the layout has run, which needs the dialog
        // shown and its events processed.
        d.show();
        QCoreApplication::processEvents();
        for (const char* name : {"maker", "kind", "icon"}) {
            auto* box = child<QComboBox>(&d, name);
            EXPECT_EQ(box->width(), 220) << name;
            QLabel* label = nullptr;
            // The labels are found through their buddy, which also proves that each one is tied to
            // its own pop-up, for its shortcut and for screen readers.
            for (QLabel* l : d.findChildren<QLabel*>())
                if (l->buddy() == box)
                    label = l;
            EXPECT_NE(label, nullptr) << name;
            if (!label)
                continue;
            EXPECT_EQ(label->width(), 100);
            EXPECT_TRUE(label->alignment().testFlag(Qt::AlignRight));
            // QRect::right() is the last column inside the label, so one more gives its edge; the
            // gap to the pop-up is 8.
            EXPECT_EQ(label->geometry().right() + 1 + 8, box->geometry().left());
        }
        // The date row sits under the details block.
        EXPECT_GT(child<QCheckBox>(&d, "purchasedCheck")->mapTo(&d, QPoint()).y(),
                  child<QComboBox>(&d, "icon")->mapTo(&d, QPoint()).y());
        return int(QDialog::Rejected);
    }));
}

TEST(NewDrivePrompt, PurchaseDateCancelledConfirmedWithoutOrWithADate)
{
    // Three outcomes must stay apart: cancelled, confirmed without a date, and confirmed with one.
    // An empty date alone does not mean that the user cancelled.
    const UserPrompts::PurchaseDateAnswer cancelled =
        NewDrivePrompt::askPurchaseDate(volume(), answering([](QDialog&) { return int(QDialog::Rejected); }));
    EXPECT_TRUE(cancelled.cancelled);

    const UserPrompts::PurchaseDateAnswer undated = NewDrivePrompt::askPurchaseDate(volume(), answering([](QDialog& d) {
        auto* picker = child<QDateEdit>(&d, "purchasedDate");
        EXPECT_FALSE(picker->isEnabled());
        EXPECT_EQ(picker->maximumDate(), QDate::currentDate());
        picker->setDate(QDate(2020, 5, 17)); // ignored while the box is off
        return int(QDialog::Accepted);
    }));
    EXPECT_FALSE(undated.cancelled);
    // The picker held 2020-05-17, but the check box was off. The box alone decides whether a date
    // is given.
    EXPECT_EQ(undated.date, std::nullopt);

    const UserPrompts::PurchaseDateAnswer dated = NewDrivePrompt::askPurchaseDate(volume(), answering([](QDialog& d) {
        // Ticked first, because the picker is disabled until then.
        child<QCheckBox>(&d, "purchasedCheck")->setChecked(true);
        auto* picker = child<QDateEdit>(&d, "purchasedDate");
        EXPECT_TRUE(picker->isEnabled());
        picker->setDate(QDate(2020, 5, 17));
        // Later than today cannot be set.
        picker->setDate(QDate::currentDate().addDays(3));
        EXPECT_EQ(picker->date(), QDate::currentDate());
        // Set again, because the attempt with a later day had moved the picker to today. The check
        // after the dialog expects this fixed day.
        picker->setDate(QDate(2020, 5, 17));
        return int(QDialog::Accepted);
    }));
    EXPECT_FALSE(dated.cancelled);
    ASSERT_TRUE(dated.date);
    // The day is stored as the moment it begins in local time, in seconds since 1970, so the
    // expected value is built the same way and holds in any time zone.
    EXPECT_EQ(dated.date->secondsSince1970, static_cast<double>(QDate(2020, 5, 17).startOfDay().toSecsSinceEpoch()));
}

// The languages differ in the order of day, month and year, and partly in their digits. The shown
// text must be the same in all of them.
TEST(NewDrivePrompt, ThePurchaseDayReadsDayMonthYearInAnyLanguage)
{
    for (const QLocale& language : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Arabic, QLocale::Egypt),
                                    QLocale(QLocale::Japanese, QLocale::Japan)}) {
        SCOPED_TRACE(language.name().toStdString());
        // A default-constructed QLocale is the current default, so this keeps it for restoring.
        // The new default is set before the question builds its widgets, since they take their
        // locale when they are created.
        const QLocale before;
        QLocale::setDefault(language);
        QString shown;
        NewDrivePrompt::askPurchaseDate(volume(), answering([&](QDialog& d) {
            auto* picker = child<QDateEdit>(&d, "purchasedDate");
            picker->setDate(QDate(2020, 5, 17));
            shown = picker->text();
            return int(QDialog::Rejected);
        }));
        // Put back before the comparison, so the default is restored whatever its outcome.
        QLocale::setDefault(before);
        EXPECT_EQ(shown, QStringLiteral("17.05.2020"));
    }
}

class WidgetPrompts : public testing::Test {
protected:
    // Each test gets a settings file of its own in a temporary folder, so no value of the user's
    // or of another test is read or changed.
    WidgetPrompts()
        : m_settings(m_dir.filePath(QStringLiteral("settings.ini")))
    {
    }
    // Declared before the settings, whose path is made from it. Members are built in this order
    // and destroyed in reverse, so the folder exists as long as the settings do.
    QTemporaryDir m_dir;
    Settings m_settings;
};

TEST_F(WidgetPrompts, TheDetailsQuestionAsksForTheDateWhenTheSettingSaysSo)
{
    m_settings.setValue(QStringLiteral("askPurchaseDate"), true);
    WidgetUserPrompts prompts(m_settings, {}, [](QDialog& d) {
        child<QCheckBox>(&d, "purchasedCheck")->setChecked(true);
        return int(QDialog::Accepted);
    });
    const std::optional<DriveDetails> details = prompts.askDetails(volume());
    ASSERT_TRUE(details);
    // The runner only ticked the box, so this is the day the picker starts on: today, counted from
    // local midnight.
    EXPECT_EQ(details->purchasedAt->secondsSince1970, static_cast<double>(QDate::currentDate().startOfDay().toSecsSinceEpoch()));
}

TEST_F(WidgetPrompts, QuittingAnswersEveryPromptAsCancelledAtOnce)
{
    int questionsShown = 0;
    // The runner has to reach the object it is being passed to. The pointer is filled right after
    // construction, before any question can run.
    WidgetUserPrompts* self = nullptr;
    WidgetUserPrompts prompts(m_settings, {}, [&](QDialog&) {
        ++questionsShown;
        // The application quits while the question is open: whatever is clicked, it cancels.
        self->setQuitting();
        return int(QDialog::Accepted);
    });
    self = &prompts;

    Answers open;
    // Left open while the details question runs, so that quitting has a notice to dismiss as well
    // as a question to cancel.
    prompts.showConnectNotice(volume(), open.recorder());
    // The runner returns Accepted, yet there is no answer: quitting during the question outweighs
    // its result.
    EXPECT_EQ(prompts.askDetails(volume()), std::nullopt);
    EXPECT_EQ(questionsShown, 1);
    EXPECT_EQ(open.seen, std::vector<Choice>{Choice::dismiss});

    // From now on nothing opens any more.
    Answers later;
    prompts.showConnectNotice(volume(), later.recorder());
    // The caller still gets an answer although no window opens, so code waiting for the notice's
    // choice is never left hanging.
    EXPECT_EQ(later.seen, std::vector<Choice>{Choice::dismiss});
    EXPECT_EQ(prompts.connectFlag().panel(), nullptr);
    EXPECT_EQ(prompts.askDetails(volume()), std::nullopt);
    EXPECT_TRUE(prompts.askPurchaseDate(volume()).cancelled);
    prompts.timeMachineNotice(QStringLiteral("Backup"));
    // Still the one question from before quitting: the three later calls returned without reaching
    // the runner.
    EXPECT_EQ(questionsShown, 1);
}

TEST_F(WidgetPrompts, TheFolderPanelShowsItsButtonTextAsWritten)
{
    QStringList shown;
    WidgetUserPrompts prompts(m_settings, {}, [&](QDialog& d) {
        for (const QPushButton* button : d.findChildren<QPushButton*>()) {
            // What the button shows: a lone "&" marks a mnemonic, "&&" shows as one "&".
            QString text = button->text();
            // The pairs are parked under a character that no button text contains before single
            // marks are removed. "Add && Scan" thus becomes "Add & Scan" and "&Open" becomes
            // "Open"; removing the single marks first would lose the pair too.
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QStringLiteral("\x01"), QStringLiteral("&"));
            shown << text;
        }
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(prompts.chooseFolder("/", QStringLiteral("Add & Scan"), QStringLiteral("Choose the drive to add to your archive.")),
              std::nullopt);
    EXPECT_TRUE(shown.contains(QStringLiteral("Add & Scan"))) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(WidgetPrompts, TimeMachineNoticeNamesTheDriveWithOneButton)
{
    QString text;
    int buttons = 0;
    WidgetUserPrompts prompts(m_settings, {}, [&](QDialog& d) {
        // The texts of all labels are joined, so the test does not depend on which label holds the
        // headline and which the explanation.
        for (QLabel* label : d.findChildren<QLabel*>())
            text += label->text() + QLatin1Char('|');
        buttons = int(d.findChildren<QPushButton*>().size());
        // A warning, not the application's icon.
        const QImage warning = d.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &d).pixmap(64, 64).toImage();
        EXPECT_FALSE(warning.isNull());
        // Both are drawn at 64 by 64 and compared by their pixels, with the standard icon taken
        // from the dialog's own style.
        EXPECT_EQ(child<QLabel>(&d, "icon")->pixmap().toImage(), warning);
        return int(QDialog::Accepted);
    });
    // The name holds a piece of markup that must appear as typed, neither interpreted nor escaped.
    prompts.timeMachineNotice(QStringLiteral("Backup <b>"));
    EXPECT_TRUE(text.contains(QStringLiteral("“Backup <b>” couldn't be fully scanned"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("This drive contains a Time Machine backup. Encrypted backups can't be scanned.")));
    EXPECT_EQ(buttons, 1);
}

} // namespace

namespace {

// The third case is the telling one: "Delete" is clicked, but the application is already quitting,
// so nothing may be deleted.
TEST_F(WidgetPrompts, TheUnusedThumbnailsQuestionDeletesOnlyOnDelete)
{
    struct Case {
        const char* click;
        bool quit;
        bool answer;
    };
    for (const Case& c : {Case{"Delete", false, true}, Case{"Keep", false, false}, Case{"Delete", true, false}}) {
        SCOPED_TRACE(c.click);
        QString text;
        QStringList buttons;
        QString byDefault;
        WidgetUserPrompts* self = nullptr;
        WidgetUserPrompts prompts(m_settings, {}, [&](QDialog& d) {
            // The runner's type only promises a QDialog. This question is asked with an
            // AlertDialog, whose message and buttons the test needs.
            auto& alert = static_cast<AlertDialog&>(d);
            text = alert.message() + QLatin1Char('|') + alert.informativeText();
            for (int i = 0; i < alert.buttonCount(); ++i)
                buttons << alert.button(i)->text();
            byDefault = alert.button(alert.defaultIndex())->text();
            // Set before the click, so the click comes from a question that is still open while
            // the application quits.
            if (c.quit)
                self->setQuitting();
            // The button is picked by its text, so the test does not depend on the order in which
            // the platform lays the buttons out.
            for (int i = 0; i < alert.buttonCount(); ++i) {
                if (alert.button(i)->text() == QLatin1String(c.click))
                    alert.button(i)->click();
            }
            // The same 0 in all cases, while the expected answers differ: the question goes by the
            // button that was clicked and not by the runner's result.
            return 0;
        });
        self = &prompts;
        EXPECT_EQ(prompts.askDeleteUnusedThumbnails(3, 1'234'567), c.answer);
        // 1'234'567 bytes shown in decimal units with two places, with a no-break space so that
        // number and unit stay on one line.
        EXPECT_EQ(text, QStringLiteral("Delete unused thumbnails?|3 thumbnail files (1.23\u00a0MB) belong to drives that are "
                                       "no longer in your archive."));
        EXPECT_TRUE(buttons.contains(QStringLiteral("Delete")) && buttons.contains(QStringLiteral("Keep")));
        EXPECT_EQ(byDefault, QStringLiteral("Delete"));
        // Once quitting, nothing more is asked.
        EXPECT_FALSE(prompts.askDeleteUnusedThumbnails(1, 1) && c.quit);
    }
}

} // namespace
