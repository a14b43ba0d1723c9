/*
 * Checks the sizes, texts, clicks and painting of the drive card and the drive row by building
 * real widgets and reading back what they laid out. One helper makes the widgets: it fills each
 * with the same fixed drive, sizes it by the view's own height rule and waits until it is on
 * screen. The tests then read its parts, or send it events and compare what its callbacks
 * recorded; the click cases are one template run for both views. Icon drawings and the minute
 * ticker are shared between widgets, so the tests on them count from a starting value or ask about
 * one card.
 */
#include "support/FailureBound.h"
#include "ui/window/DriveCard.h"
#include "ui/window/DriveRow.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/GlyphButton.h"
#include "ui/kit/MinuteTicker.h"
#include "ui/kit/WrappedText.h"
#include "ui/window/DriveActions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A font's size in logical pixels, however it was set.
qreal pixels(const QFont& font)
{
    // QFont holds its size in one unit: pixelSize() is -1 for a font set in points and
    // pointSizeF() is -1 for one set in pixels, so the unit in use has to be found first.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // A point is 1/72 inch: at 96 dots per inch, 9.75 points give 9.75 × 96 / 72 = 13 pixels.
    return font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72;
}

// The drive that the expected texts and calls are written for. Its total of 1.34 TB differs from
// its 1.4 TB used, so a row that prints "1.34 TB of 2.00 TB used" shows the total, not the used
// figure. The id comes back in recorded calls such as "select 7".
Drive sampleDrive()
{
    Drive d;
    d.id = 7;
    d.name = "Photos";
    d.capacity = 2'000'000'000'000;
    d.used = 1'400'000'000'000;
    d.totalSize = 1'340'000'000'000;
    // Relative to now, so that the status line says "3 hours ago" whenever the test runs; the
    // moments until the check only add to the age.
    d.lastScanAt = Date{Date::now().secondsSince1970 - 3 * 3600};
    d.rootId = 70;
    d.fileCount = 12345;
    d.manufacturer = Manufacturer::samsung;
    d.iconStyle = IconStyle::t7;
    return d;
}

// Makes a view with no parent, so it is a window of its own, and hands its ownership to the
// caller. The connected state is not set, which is why status lines read "Offline" until a test
// calls setConnected(true).
template <typename View>
std::unique_ptr<View> shown(qreal scale, int width)
{
    auto view = std::make_unique<View>(scale);
    view->setDrive(sampleDrive());
    // The drive is set before the height is asked for, so that the height is worked out for the
    // content that will be shown.
    view->resize(width, view->heightForWidth(width));
    view->show();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result can't do. The view is returned even if the wait runs out.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), failureBoundMs));
    return view;
}

TEST(DriveCard, UsageTextFitsWithFewerDigitsThenShrinks)
{
    const int64_t used = 1'340'000'000'000;
    const int64_t capacity = 2'000'000'000'000;
    // The widths have to be measured in the font the text is fitted with, equal-width digits
    // included, since the cases below stand a single pixel from the limits.
    const QFontMetricsF metrics(Theme::font(10, QFont::Normal, Theme::Digits::equal));
    const qreal two = metrics.horizontalAdvance(QStringLiteral("1.34 TB of 2.00 TB used"));
    const qreal one = metrics.horizontalAdvance(QStringLiteral("1.3 TB of 2.0 TB used"));
    const qreal none = metrics.horizontalAdvance(QStringLiteral("1 TB of 2 TB used"));
    // The cases rely on this order: a width just under one text must still have room for the next
    // shorter one, or the fit would skip a step or start to shrink.
    ASSERT_GT(two, one);
    ASSERT_GT(one, none);

    struct Case {
        qreal width;
        const char* text;
        int digits;
    };
    // A text exactly as wide as the space still fits (width two keeps 2 digits); one pixel less
    // drops a digit from both figures. The scale stays 1 in these cases, as digits are given up
    // before size.
    for (const Case& c : {Case{two + 20, "1.34 TB of 2.00 TB used", 2}, Case{two, "1.34 TB of 2.00 TB used", 2},
                          Case{two - 1, "1.3 TB of 2.0 TB used", 1}, Case{one - 1, "1 TB of 2 TB used", 0}}) {
        const DriveCard::UsageFit fit = DriveCard::fitUsage(used, capacity, c.width);
        EXPECT_EQ(fit.text, QString::fromUtf8(c.text)) << c.width;
        EXPECT_EQ(fit.digits, c.digits) << c.width;
        EXPECT_EQ(fit.scale, 1) << c.width;
    }
    // Narrower still: the 0-digit text shrinks to the width, but no further than 70 %.
    qreal previous = 1;
    // The shares go down, so each scale can be compared with the one before: 0.95, 0.8 and 0.7 are
    // taken as they are, while 0.6 and 0.4 both stop at 0.7.
    for (const qreal share : {0.95, 0.8, 0.7, 0.6, 0.4}) {
        const DriveCard::UsageFit fit = DriveCard::fitUsage(used, capacity, none * share);
        EXPECT_EQ(fit.digits, 0) << share;
        EXPECT_GE(fit.scale, DriveCard::smallestUsageScale) << share;
        EXPECT_LE(fit.scale, previous) << share;
        EXPECT_NEAR(fit.scale, std::max(share, 0.7), 1e-9) << share;
        previous = fit.scale;
        if (share >= 0.7) {
            EXPECT_EQ(fit.text, QStringLiteral("1 TB of 2 TB used")) << share;
        } else {
            // Below the smallest scale the text is still too wide: at a share of 0.6 it needs 0.7
            // of its full width, so its end is cut with an ellipsis.
            EXPECT_TRUE(fit.text.endsWith(QChar(0x2026))) << share;
        }
    }
}

TEST(DriveCard, SizesFollowTheZoomWithTheirFloors)
{
    struct Case {
        qreal scale;
        qreal icon, lamps, lampShift, iconTop, title, subtitle, padding, spacing, buttonWidth;
        bool status;
    };
    // Most columns are a base times the scale with a limit. Title is 13 × scale but at least 11,
    // so 0.8 gives 10.4 and is raised to 11; the button is 32 × scale but at least 26. Padding is
    // limited from above instead: 14 × 1.6 would be 22.4 and stays 14. The status line is there at
    // 0.8 and gone at 0.79.
    const Case cases[] = {
        // The smallest grid zoom: the floors hold.
        {0.6, 46.8, 5, 8.4, 3.6, 11, 9.5, 8.4, 6, 26, false},
        {0.79, 61.62, 5, 11.06, 4.74, 11, 9.5, 11.06, 7.9, 26, false},
        {0.8, 62.4, 5, 11.2, 4.8, 11, 9.5, 11.2, 8, 26, true},
        // 0.8 as zoom steps reach it.
        {0.6 + 0.05 * 4, 62.4, 5, 11.2, 4.8, 11, 9.5, 11.2, 8, 26, true},
        {1.0, 78, 6, 14, 6, 13, 11, 14, 10, 32, true},
        // The largest: padding stays 14.
        {1.6, 124.8, 9.6, 22.4, 9.6, 20.8, 17.6, 14, 16, 51.2, true},
    };
    for (const Case& c : cases) {
        // The width has a floor too: 230 × 0.6 = 138 becomes 150, while 1.6 gives 368.
        const auto card = shown<DriveCard>(c.scale, int(std::ceil(std::max(230 * c.scale, 150.0))));
        const DriveCard::Parts& p = card->parts();
        EXPECT_NEAR(p.icon.width(), c.icon, 1e-9) << c.scale;
        EXPECT_NEAR(p.lampSize, c.lamps, 1e-9) << c.scale;
        EXPECT_NEAR(p.icon.left() - p.lamps.left(), c.lampShift, 1e-9) << c.scale;
        EXPECT_NEAR(p.icon.top() - p.padding, c.iconTop, 1e-9) << c.scale;
        EXPECT_NEAR(p.lamps.center().y(), p.icon.center().y(), 1e-9) << c.scale;
        EXPECT_NEAR(pixels(p.titleFont), c.title, 0.01) << c.scale;
        EXPECT_EQ(p.titleFont.weight(), Theme::font(13, QFont::DemiBold).weight()) << c.scale;
        EXPECT_NEAR(pixels(p.subtitleFont), c.subtitle, 0.01) << c.scale;
        EXPECT_NEAR(p.padding, c.padding, 1e-9) << c.scale;
        EXPECT_NEAR(p.title.top() - p.icon.bottom(), c.spacing, 1e-9) << c.scale;
        // The button's frame is 18 narrower than the nominal width but at least 14, and the widget
        // is 2 wider but at least 34. At 0.6 both floors hold (26 gives 14 and 34); at 1.6, 51.2
        // gives a frame of 33.2 and a widget of 54 after rounding up.
        EXPECT_NEAR(card->actions()->scanButton()->frameWidth(), std::max(c.buttonWidth - 18, 14.0), 1e-9) << c.scale;
        EXPECT_EQ(card->actions()->scanButton()->width(), int(std::ceil(std::max(c.buttonWidth + 2, 34.0)))) << c.scale;
        EXPECT_EQ(p.status.has_value(), c.status) << c.scale;
        if (p.status) {
            EXPECT_GE(p.status->height(), 26) << c.scale;
            EXPECT_NEAR(p.status->top() - p.usageText.bottom(), c.spacing, 1e-9) << c.scale;
        }
        // The actions close the column, centred, the padding below them.
        EXPECT_NEAR(p.actions.center().x(), card->width() / 2.0, 0.5) << c.scale;
        // The layout is fractional but a widget's geometry is whole pixels; toAlignedRect() rounds
        // outwards, so the child covers all of its computed place.
        EXPECT_EQ(card->actions()->geometry(), p.actions.toAlignedRect()) << c.scale;
        EXPECT_NEAR(card->height(), std::ceil(p.actions.bottom() + p.padding), 1e-9) << c.scale;
    }
}

// Sweeps the card's width and compares its own line breaks with a plain word wrap of the same text
// at the same width. The plain wrap shows which widths are critical, and the card's lines must
// hold at each width tried.
TEST(DriveCard, AWrappedStatusLineNeverPartsACountFromItsWord)
{
    const struct {
        int64_t files;
        QString shown;
    } cases[] = {
        {3846, QStringLiteral("3,846")},
        // No figure at all: the unknown mark stays with its word as a figure does.
        {std::numeric_limits<int64_t>::max(), QStringLiteral("—")},
    };
    const auto card = shown<DriveCard>(1, 200);
    const QChar noBreak(0x00A0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        Drive d = sampleDrive();
        d.fileCount = c.files;
        // 90 seconds ago reads as "1 minute ago", which puts a second number into the line that
        // must not be parted from its word.
        d.lastScanAt = Date{Date::now().secondsSince1970 - 90};
        card->setDrive(d);
        card->setConnected(true);
        ASSERT_EQ(card->statusLine(), QStringLiteral("Connected · Last scan 1 minute ago · ") + c.shown +
                                          QStringLiteral(" files"));
        int broken = 0;
        for (int width = 120; width <= 420; width += 2) {
            card->resize(width, card->heightForWidth(width));
            ASSERT_TRUE(card->parts().status);
            // Wrapped word by word as before, the figure would end a line alone.
            const QStringList plain =
                WrappedText::lines(card->statusLine(), Theme::font(10), card->parts().status->width(), 2);
            // Counts the widths at which a plain wrap leaves the figure at the end of the first
            // line with "files" below it.
            if (plain.size() == 2 && plain.front().endsWith(c.shown))
                ++broken;
            const QStringList lines = card->statusLines();
            SCOPED_TRACE(width);
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_LE(lines.size(), 2);
            for (const QString& line : lines) {
                EXPECT_FALSE(line.endsWith(c.shown)) << line.toStdString();
                EXPECT_FALSE(line.startsWith(QStringLiteral("files"))) << line.toStdString();
                // The 1 of "1 minute ago" must stay with its word as well.
                EXPECT_FALSE(line.endsWith(QStringLiteral(" 1"))) << line.toStdString();
            }
            // A second line that was cut ends in an ellipsis and may have lost the count, so only
            // whole ones are checked. In the wrapped lines a no-break space joins count and word,
            // although statusLine() itself has an ordinary one.
            if (lines.size() == 2 && !lines.back().endsWith(QChar(0x2026))) {
                EXPECT_TRUE(lines.back().endsWith(c.shown + noBreak + QStringLiteral("files")))
                    << lines.back().toStdString();
            }
        }
        // The sweep passes the widths that broke it.
        EXPECT_GT(broken, 0);
    }
}

TEST(DriveCard, TheStatusLineWrapsToTwoCentredLinesAtMost)
{
    // The smallest zoom in the size table that still has a status line, at its width of 230 × 0.8
    // = 184.
    const auto card = shown<DriveCard>(0.8, 184);
    ASSERT_TRUE(card->parts().status);
    EXPECT_EQ(card->statusLine(), QStringLiteral("Offline · Last scan 3 hours ago · 12,345 files"));
    Drive huge = sampleDrive();
    huge.fileCount = 1'234'567'890;
    huge.label = "A label far longer than any card is wide, to be cut at its end";
    card->setDrive(huge);
    // Read straight after setDrive(), with no resize or event loop in between: the new drive's
    // layout has to be in place by then. The status area keeps its 26 pixels in spite of the
    // ten-digit count.
    const DriveCard::Parts& p = card->parts();
    EXPECT_EQ(p.status->height(), 26);
    EXPECT_LE(WrappedText::lines(card->statusLine(), Theme::font(10), p.status->width(), 2).size(), 2);
    // The title keeps to one line.
    EXPECT_NEAR(p.title.height(), QFontMetricsF(p.titleFont).height(), 1e-9);
}

TEST(DriveRow, SizesFollowTheZoomWithTheirFloors)
{
    struct Case {
        qreal scale;
        qreal title, subtitle, status, usage, usageColumn, paddingY;
    };
    // At 0.7 the floors show: the subtitle would be 7.7 and is 9.5, status and usage would be 7
    // and are 9, the usage column would be 105 and is 150. The title follows the scale down to
    // 9.1.
    for (const Case& c : {Case{0.7, 9.1, 9.5, 9, 9, 150, 6.3}, Case{1.0, 13, 11, 10, 10, 150, 9},
                          Case{1.5, 19.5, 16.5, 15, 15, 225, 13.5}}) {
        const auto row = shown<DriveRow>(c.scale, 900);
        const DriveRow::Parts& p = row->parts();
        EXPECT_NEAR(pixels(p.titleFont), c.title, 0.01) << c.scale;
        EXPECT_NEAR(pixels(p.subtitleFont), c.subtitle, 0.01) << c.scale;
        EXPECT_NEAR(pixels(p.statusFont), c.status, 0.01) << c.scale;
        EXPECT_NEAR(pixels(p.usageFont), c.usage, 0.01) << c.scale;
        EXPECT_NEAR(p.usageColumn.width(), c.usageColumn, 1e-9) << c.scale;
        EXPECT_NEAR(p.paddingY, c.paddingY, 1e-9) << c.scale;
        // The icon stands 4 × scale after the lamps.
        EXPECT_NEAR(p.icon.left() - p.lamps.right(), 4 * c.scale, 1e-9) << c.scale;
        // The 12 at the row's edges does not scale, only the 4 after it does: 14.8 at 0.7 and 18
        // at 1.5. The actions end at the same 12 from the other edge.
        EXPECT_NEAR(p.lamps.left(), 12 + 4 * c.scale, 1e-9) << c.scale;
        EXPECT_NEAR(p.icon.width(), 44 * c.scale, 1e-9) << c.scale;
        // The actions stand at the trailing edge of a frame at least 120 wide.
        EXPECT_GE(p.actionsFrame.width(), 120) << c.scale;
        EXPECT_NEAR(p.actions.right(), row->width() - 12, 0.5) << c.scale;
        EXPECT_EQ(row->actions()->geometry(), p.actions.toAlignedRect()) << c.scale;
        EXPECT_EQ(row->usageText(), QStringLiteral("1.34 TB of 2.00 TB used")) << c.scale;
        EXPECT_EQ(row->height(), row->heightForWidth(900)) << c.scale;
    }
}

// Unlike the card, a narrow row does not give up digits. Only the first four characters, "1.34",
// are compared, because where the cut falls depends on the font; the width check then proves that
// the result fits.
TEST(DriveRow, TheUsageTextKeepsTwoDigitsAndIsCut)
{
    const auto row = shown<DriveRow>(0.7, 480);
    const QString text = row->usageText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("1.34 TB of 2.00 TB used").left(4))) << text.toStdString();
    EXPECT_LE(QFontMetricsF(row->parts().usageFont).horizontalAdvance(text), row->parts().usageText.width());
}

// --- clicks ---

struct Recorder {
    // One string per callback in order of arrival, so comparing the whole list also catches calls
    // that are repeated, extra or out of order.
    std::vector<std::string> calls;
    void attach(DriveTileView& view)
    {
        // The callbacks keep this recorder's address: it must stay where it is for as long as
        // events can reach the view.
        view.setOnSelect([this](int64_t id, Qt::KeyboardModifiers modifiers) {
            calls.push_back("select " + std::to_string(id) + (modifiers & Qt::ControlModifier ? " ctrl" : ""));
        });
        view.setOnOpen([this](int64_t id) { calls.push_back("open " + std::to_string(id)); });
        view.setOnContextMenu(
            [this](const Drive& d, const QPoint&) { calls.push_back("menu " + std::to_string(d.id)); });
        view.setOnDragStart([this](const Drive& d) { calls.push_back("drag " + std::to_string(d.id)); });
    }
};

// Delivers the event before returning, so its effects can be checked on the next line. The button
// is the one that changed and the buttons are those held afterwards: a move has no button, and a
// release of the last one leaves none held.
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

template <typename View>
void clicksAct(int width)
{
    using Calls = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(View&, QPoint)> act;
        Calls expected;
    };
    const Case cases[] = {
        {"one click selects once",
         [](View& v, QPoint at) { QTest::mouseClick(&v, Qt::LeftButton, {}, at); },
         {"select 7"}},
        {"a modifier comes along",
         [](View& v, QPoint at) { QTest::mouseClick(&v, Qt::LeftButton, Qt::ControlModifier, at); },
         {"select 7 ctrl"}},
        {"a double click selects, then opens",
         [](View& v, QPoint at) {
             // As the window system delivers it: the second press is followed by the double click.
             send(&v, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             send(&v, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
             send(&v, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             // Two presses and two releases yield one select: the release after the double click
             // must not select again.
             send(&v, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
             send(&v, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
         },
         {"select 7", "open 7"}},
        {"press, drag and release select nothing",
         [](View& v, QPoint at) {
             // Just past the distance at which Qt counts a move as a drag; with a distance of 10
             // this is 12 pixels. Since no select may be recorded here, a press alone can't
             // select: the view has to wait for the release.
             const QPoint far = at + QPoint(QApplication::startDragDistance() + 2, 0);
             send(&v, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             send(&v, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
             // A second move in the same drag must not start another one.
             send(&v, QEvent::MouseMove, far + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
             send(&v, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
         },
         {"drag 7"}},
        {"a small wobble is still a click",
         [](View& v, QPoint at) {
             send(&v, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             // One pixel is short of the drag distance, so the release still counts as a click.
             send(&v, QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
             send(&v, QEvent::MouseButtonRelease, at + QPoint(1, 0), Qt::LeftButton, Qt::NoButton);
         },
         {"select 7"}},
        {"a right click never selects",
         [](View& v, QPoint at) {
             QTest::mouseClick(&v, Qt::RightButton, {}, at);
             // The menu request is an event of its own, sent by hand; the right press and release
             // before it must record nothing.
             QContextMenuEvent menu(QContextMenuEvent::Mouse, at, v.mapToGlobal(at));
             QApplication::sendEvent(&v, &menu);
         },
         {"menu 7"}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh view and recorder, so no press, selection or recorded call is
        // carried over.
        const auto view = shown<View>(1.0, width);
        Recorder recorder;
        recorder.attach(*view);
        // On the icon: drawn by the view itself, no button there.
        c.act(*view, view->parts().icon.center().toPoint());
        EXPECT_EQ(recorder.calls, c.expected) << c.name;
    }
}

TEST(DriveCard, ClicksSelectOpenAndLeaveDragsAndMenusToTheirHooks)
{
    clicksAct<DriveCard>(230);
}

TEST(DriveRow, ClicksSelectOpenAndLeaveDragsAndMenusToTheirHooks)
{
    clicksAct<DriveRow>(800);
}

TEST(DriveCard, OnlyTheRoundedTileTakesClicksAndHover)
{
    const auto card = shown<DriveCard>(1.0, 230);
    Recorder recorder;
    recorder.attach(*card);
    // The card's shadow lies outside its own rectangle, so the container has to paint it and needs
    // this signal to know when hovering changes it.
    QSignalSpy shadow(card.get(), &DriveTileView::shadowChanged);
    // The very corner lies outside the rounded rectangle: left to the container.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(1, 1));
    send(card.get(), QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(card->hovered());
    EXPECT_TRUE(recorder.calls.empty());
    send(card.get(), QEvent::MouseMove, QPoint(115, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(card->hovered());
    EXPECT_GT(shadow.count(), 0);

    // A row's whole rectangle counts.
    const auto row = shown<DriveRow>(1.0, 800);
    Recorder rowRecorder;
    rowRecorder.attach(*row);
    QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(rowRecorder.calls, std::vector<std::string>{"select 7"});
}

// Icon drawings are counted across views, so the test takes the count after a first paint and
// looks at the difference. Changes of state must add nothing; a new colour and then a new scale
// add one each.
TEST(DriveCard, FactsRepaintWithoutDrawingTheIconAgain)
{
    const auto card = shown<DriveCard>(1.0, 230);
    // grab() paints at once, without waiting for the event loop, so the first drawing is already
    // counted when the number is read.
    card->grab();
    const int drawn = DriveTileView::iconRenders();
    card->setConnected(true);
    card->setActiveTask(true);
    card->setScanning(true);
    card->setSelected(true);
    card->grab();
    card->grab();
    EXPECT_EQ(DriveTileView::iconRenders(), drawn);
    EXPECT_TRUE(card->actions()->scanButton()->glyph() == QStringLiteral("xmark"));
    // A second card of the same look takes the same drawing.
    const auto twin = shown<DriveCard>(1.0, 230);
    twin->grab();
    EXPECT_EQ(DriveTileView::iconRenders(), drawn);

    Drive coloured = sampleDrive();
    coloured.color = "teal";
    card->setDrive(coloured);
    card->grab();
    EXPECT_EQ(DriveTileView::iconRenders(), drawn + 1);
    card->setScale(1.2);
    // The new scale changes the size the card asks for; the card is not resized by its container
    // here, so the test does it.
    card->resize(card->sizeHint());
    card->grab();
    EXPECT_EQ(DriveTileView::iconRenders(), drawn + 2);
}

TEST(DriveCard, TheShadowReachesPastTheCardAndGrowsOnHover)
{
    const auto card = shown<DriveCard>(1.0, 230);
    const QMarginsF margins = DriveTileView::shadowMargins();
    // Paints the shadow alone, in its present state, and returns its opacity at one point below
    // the card. Called before and after the hover, it gives two comparable values.
    const auto shadowBelow = [&] {
        QImage image(QSize(card->width(), card->height()) +
                         QSize(int(margins.left() + margins.right()), int(margins.top() + margins.bottom())),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // paintShadow() takes the card's corner as the origin, so it is moved in by the margins;
        // otherwise the shadow above and to the left would fall outside the image.
        painter.translate(margins.left(), margins.top());
        card->paintShadow(painter);
        painter.end();
        // 8 px under the card's bottom edge, in its middle: past the card and a 6 px gap.
        return qAlpha(image.pixel(int(margins.left()) + card->width() / 2, int(margins.top()) + card->height() + 8));
    };
    const int rest = shadowBelow();
    send(card.get(), QEvent::MouseMove, QPoint(115, 60), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(card->hovered());
    // A rise of more than 10 out of 255 is asked for, so that a mere rounding difference does not
    // pass as growth.
    EXPECT_GT(shadowBelow(), rest + 10);
}

// A card is held by the shared ticker only while it is shown: hiding it must let go at once and
// showing it again must join it anew, or its "minutes ago" text would stand still after a return
// to the screen.
TEST(DriveCard, StatusLinesMoveOnEachMinuteWhileOnScreen)
{
    const auto card = shown<DriveCard>(1.0, 230);
    EXPECT_TRUE(MinuteTicker::shared().holds(card.get()));
    EXPECT_TRUE(MinuteTicker::shared().running());
    card->hide();
    EXPECT_FALSE(MinuteTicker::shared().holds(card.get()));
    card->show();
    EXPECT_TRUE(MinuteTicker::shared().holds(card.get()));
}

} // namespace
