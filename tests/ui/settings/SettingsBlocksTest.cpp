/*
 * Checks settings widgets as they really stand on screen: their geometry, texts, colours, input
 * and what a screen reader is told. The layout tests keep one order: build the widget on the
 * stack, size it, show it, let pending events run, and only then read positions, because a layout
 * is not settled before that. ASSERT guards the spots where going on would index past a list or
 * read through null, and EXPECT lets the other checks carry on. The appearance mode and the
 * tooltip belong to the whole application, so the tests that change them also put them back or
 * wait for them to clear.
 */
#include "ui/kit/AppearanceMode.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/SettingsBox.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsText.h"
#include "ui/kit/ShortenedLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// A row of a given height, as the content of a box.
QWidget* rowOfHeight(int height)
{
    // The row starts without a parent. The box puts it beneath a row frame, where the tests look
    // it up again with findChild, and so it goes when the box goes.
    auto* row = new QWidget;
    // Fixing the height keeps a layout from stretching the row, so height the box adds shows up
    // around the content and not in it.
    row->setFixedHeight(height);
    return row;
}

// A box of n rows has n - 1 dividers, so a single row has none.
struct RowsCase {
    int rows;
    int dividers;
};

TEST(SettingsBox, DividersStandBetweenRowsOnly)
{
    for (const RowsCase c : {RowsCase{1, 0}, RowsCase{2, 1}, RowsCase{3, 2}}) {
        QList<QWidget*> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.append(rowOfHeight(20));
        SettingsBox box(std::nullopt, std::nullopt, rows);
        box.resize(400, box.sizeHint().height());
        box.show();
        QCoreApplication::processEvents();
        const QList<QRectF> dividers = box.rows()->dividerRects();
        // Has to hold before the loop: with a divider too many, rowFrame(i + 1) would be asked for
        // a row past the last one.
        ASSERT_EQ(dividers.size(), c.dividers) << c.rows << " rows";
        for (int i = 0; i < dividers.size(); ++i) {
            // On the boundary above row i + 1, indented 16 from both sides, half a pixel high.
            EXPECT_EQ(dividers[i].center().y(), box.rows()->rowFrame(i + 1)->geometry().top());
            EXPECT_EQ(dividers[i].left(), 16);
            // QRectF::right() is left plus width, without the one pixel QRect::right() falls
            // short, so a card 400 wide gives 384 here.
            EXPECT_EQ(dividers[i].right(), box.rows()->width() - 16);
            // Centred on the boundary, the line reaches a quarter pixel into the row above and a
            // quarter into the row below.
            EXPECT_EQ(dividers[i].height(), 0.5);
        }
    }
}

// The cases lie around the minimum: 20 + 20 = 40 is raised to 44, 24 + 20 meets 44 exactly, and 30
// + 20 = 50 passes it.
struct HeightCase {
    int content;
    int row;
};

TEST(SettingsBox, ARowIsAtLeast44HighAndGrowsWithItsContent)
{
    // 10 above and below the content, and never under 44.
    for (const HeightCase c : {HeightCase{20, 44}, HeightCase{24, 44}, HeightCase{30, 50}}) {
        SettingsBox box(std::nullopt, std::nullopt, {rowOfHeight(c.content)});
        box.resize(400, box.sizeHint().height());
        box.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(box.rows()->rowFrame(0)->height(), c.row) << c.content;
        // Without title or footer the box is the card alone.
        EXPECT_EQ(box.height(), c.row);
        EXPECT_EQ(box.rows()->geometry(), box.rect());
        // The content is centred in its padded frame, 16 in from the leading edge.
        QWidget* content = box.rows()->rowFrame(0)->findChild<QWidget*>();
        EXPECT_EQ(content->geometry().left(), 16);
        // Both centres are rounded down the same way. Content 20 high in a frame of 44 covers 12
        // to 31, and both centres come out as 21.
        EXPECT_EQ(content->geometry().center().y(), box.rows()->rowFrame(0)->rect().center().y());
    }
}

TEST(SettingsBox, TitleAndFooterTakeSpaceOnlyWhenGiven)
{
    SettingsBox both(QStringLiteral("Order"), QStringLiteral("A footer."), {rowOfHeight(20)});
    both.resize(400, both.sizeHint().height());
    both.show();
    QCoreApplication::processEvents();
    ASSERT_NE(both.title(), nullptr);
    ASSERT_NE(both.footer(), nullptr);
    // Title, 8, card, 8, footer.
    EXPECT_EQ(both.rows()->y(), both.title()->geometry().bottom() + 1 + 8);
    // QRect::bottom() is the last pixel inside the rectangle, so + 1 steps to the first one below
    // it before the gap of 8 is counted.
    EXPECT_EQ(both.footer()->y(), both.rows()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(both.title()->font().pixelSize(), 13);
    // QFont::pixelSize() is a whole number and cannot hold 11.5, so the footer is compared by its
    // point size with the theme's own font.
    EXPECT_DOUBLE_EQ(both.footer()->font().pointSizeF(), Theme::font(11.5).pointSizeF());
    EXPECT_EQ(both.title()->contentsMargins().left(), 4);
    EXPECT_TRUE(both.footer()->wordWrap());
    EXPECT_EQ(both.footer()->contentsMargins(), QMargins(4, 2, 4, 0));

    // A footer that wraps keeps 2 between its lines, beyond the font's own line height.
    const QString longer = QStringLiteral("Only names, sizes and dates are read — nothing on the drive is changed.");
    SettingsBox wrapped(std::nullopt, longer, {rowOfHeight(20)});
    // The footer's height depends on how often it wraps, so the box is asked for its height at
    // this very width.
    wrapped.resize(200, wrapped.heightForWidth(200));
    wrapped.show();
    QCoreApplication::processEvents();
    // The cast is unchecked: lineTops() below needs the footer to really be a LeadedLabel.
    auto* footer = static_cast<LeadedLabel*>(wrapped.footer());
    EXPECT_EQ(footer->text(), longer);
    const QList<qreal> tops = footer->lineTops(footer->width());
    // The spacing is the distance between two line tops, so the text must wrap at least once at
    // this width.
    ASSERT_GE(tops.size(), 2);
    EXPECT_EQ(tops[0], 2);
    EXPECT_NEAR(tops[1] - tops[0], QFontMetricsF(footer->font()).height() + 2, 0.1);
    // The label must reach below its last line. The sum is rounded up because widget heights are
    // whole pixels.
    EXPECT_GE(footer->height(), qCeil(tops.back() + QFontMetricsF(footer->font()).height()));

    // Without a title there is no label at all and no gap of 8 either, so the card starts at the
    // very top.
    SettingsBox footerOnly(std::nullopt, QStringLiteral("A footer."), {rowOfHeight(20)});
    footerOnly.resize(400, footerOnly.sizeHint().height());
    footerOnly.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(footerOnly.title(), nullptr);
    EXPECT_EQ(footerOnly.rows()->y(), 0);
}

TEST(SettingsBox, TextsFollowTheAppearance)
{
    SettingsBox box(QStringLiteral("Order"), QStringLiteral("A footer."),
                    {new SettingsRow(QStringLiteral("Label"), QStringLiteral("Detail"), new QWidget)});
    box.show();
    auto* row = static_cast<SettingsRow*>(box.rows()->rowFrame(0)->findChild<SettingsRow*>());
    ASSERT_NE(row, nullptr);
    const ThemeColors& colors = ThemeColors::current();
    // Going through both modes makes at least one of them a real change, whichever was in force
    // before.
    for (const AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light}) {
        AppearanceMode::apply(mode);
        QCoreApplication::processEvents();
        const Appearance look = mode == AppearanceMode::dark ? Appearance::dark : Appearance::light;
        EXPECT_EQ(box.footer()->palette().color(QPalette::WindowText), colors.dim.resolve(look));
        EXPECT_EQ(box.title()->palette().color(QPalette::WindowText), colors.text.resolve(look));
        EXPECT_EQ(row->detail()->palette().color(QPalette::WindowText), colors.dim.resolve(look));
    }
    // No check inside the loop can leave the test early, so this line is reached and later tests
    // do not inherit the light mode.
    AppearanceMode::apply(AppearanceMode::system);
}

TEST(SettingsToggle, ShowsAmpersandsAndReportsOnlyAPersonsChange)
{
    SettingsToggle toggle(QStringLiteral("Choose Icon, Type & Brand Manually"));
    toggle.show();
    QSignalSpy toggled(&toggle, &SettingsToggle::toggled);
    EXPECT_EQ(toggle.label()->text(), QStringLiteral("Choose Icon, Type & Brand Manually"));
    EXPECT_EQ(toggle.label()->textFormat(), Qt::PlainText);
    // A QLabel with a buddy takes "&" as a shortcut mark and hides it; without one the character
    // is drawn as written.
    EXPECT_EQ(toggle.label()->buddy(), nullptr);
    EXPECT_EQ(toggle.label()->font().pixelSize(), 13);

    toggle.setOn(true);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(toggled.isEmpty());

    // The switch is on by now, so the click turns it off and the signal carries false. A count of
    // exactly one also shows that setOn() sent nothing.
    QTest::mouseClick(toggle.switchButton(), Qt::LeftButton);
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    EXPECT_FALSE(toggle.isOn());
}

TEST(SettingsRow, TheControlKeepsItsSizeAtTheTrailingEdge)
{
    auto* control = new QWidget;
    control->setFixedSize(100, 20);
    SettingsRow row(QStringLiteral("Rescan"), QStringLiteral("A detail"), control);
    // The label, at least 36 of room, the control.
    EXPECT_EQ(row.minimumSizeHint().width(),
              std::max(row.label()->minimumSizeHint().width(), row.detail()->minimumSizeHint().width()) + 36 + 100);
    row.resize(500, row.sizeHint().height());
    row.show();
    QCoreApplication::processEvents();
    // In a row 500 wide, a control of 100 starts at 400, centred in height.
    EXPECT_EQ(control->geometry(), QRect(400, (row.height() - 20) / 2, 100, 20));
    EXPECT_EQ(row.label()->x(), 0);
    // Detail beneath the label, 2 apart, in 11.
    EXPECT_EQ(row.detail()->y(), row.label()->geometry().bottom() + 1 + 2);
    EXPECT_EQ(row.detail()->font().pixelSize(), 11);
    EXPECT_EQ(control->accessibleName(), QStringLiteral("Rescan"));
}

// A text too long for the room the control leaves shortens instead of pushing the control out;
// names lose their end, paths their middle, and the whole text stays readable.
TEST(SettingsRow, LongTextsShortenAndTheControlStaysInTheRow)
{
    const QString name = QStringLiteral("Name ") + QString(290, QLatin1Char('n')) + QStringLiteral(" its end");
    const QString path = QStringLiteral("/home/") + QString(290, QLatin1Char('p')) + QStringLiteral("/Thumbnails");
    auto* control = new QWidget;
    control->setFixedSize(100, 20);
    SettingsRow row(name, path, control);
    // The name keeps the default and loses its end; cutting in the middle is asked for on the
    // detail alone.
    row.detail()->setElideMode(Qt::ElideMiddle);
    // Together the texts may claim less than 40 of the minimum width, however long they are.
    EXPECT_LT(row.minimumSizeHint().width(), 36 + 100 + 40);
    row.resize(500, row.sizeHint().height());
    row.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(control->geometry().right(), 499);
    // The control covers 400 to 499, so 399 is the last pixel before it and 363 the last one a
    // text may use.
    EXPECT_LE(row.label()->geometry().right(), 499 - 100 - 36);
    EXPECT_LE(row.detail()->geometry().right(), 499 - 100 - 36);

    // The whole texts stay the labels' own; only the drawing shortens.
    EXPECT_EQ(row.label()->text(), name);
    EXPECT_EQ(row.detail()->text(), path);
    ASSERT_TRUE(row.label()->shortened());
    const QString shownName = row.label()->shownText();
    EXPECT_TRUE(shownName.startsWith(QStringLiteral("Name nnn")));
    EXPECT_TRUE(shownName.endsWith(QStringLiteral("…")));
    const QString shownPath = row.detail()->shownText();
    EXPECT_TRUE(shownPath.startsWith(QStringLiteral("/home/ppp")));
    EXPECT_TRUE(shownPath.endsWith(QStringLiteral("/Thumbnails")));
    EXPECT_TRUE(shownPath.contains(QStringLiteral("…")));
    EXPECT_LE(QFontMetricsF(row.label()->font()).horizontalAdvance(shownName), row.label()->width());

    for (QLabel* label : {static_cast<QLabel*>(row.label()), static_cast<QLabel*>(row.detail())}) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->text(QAccessible::Name), label->text());
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        // sendEvent() delivers at once, so the tooltip can be read on the next line. Name and path
        // differ, so a tooltip left from the first label cannot pass for the second.
        QCoreApplication::sendEvent(label, &help);
        EXPECT_EQ(QToolTip::text(), label->text());
        QToolTip::hideText();
    }

    // With room, the whole text shows and no tooltip repeats it.
    row.label()->setText(QStringLiteral("Rescan"));
    // The last tooltip goes once its fade is over.
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::text().isEmpty(); }, 60'000));
    // No tooltip is left once the wait has succeeded, so an empty text at the end means that this
    // last request showed none.
    EXPECT_FALSE(row.label()->shortened());
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), row.label()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(row.label(), &help);
    EXPECT_TRUE(QToolTip::text().isEmpty());
}

TEST(SettingsSwitch, TakesTheFocusTogglesOnSpaceAndReadsAsACheckBox)
{
    SettingsToggle toggle(QStringLiteral("Launch at Login"));
    toggle.show();
    SettingsSwitch* button = toggle.switchButton();
    EXPECT_EQ(button->trackRect().size(), QSizeF(32, 18));
    // The policy is a set of flags; testing the one bit also accepts wider policies that include
    // Tab.
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    // The button carries no text of its own, yet the screen reader below must get the toggle's
    // label as its name.
    EXPECT_TRUE(button->text().isEmpty());

    QSignalSpy toggled(&toggle, &SettingsToggle::toggled);
    button->setFocus();
    // From off, the first press reports true and the second returns the switch to off, which is
    // the state the reader starts from below.
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_TRUE(toggle.isOn());
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(toggled.size(), 2);

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::CheckBox);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Launch at Login"));
    EXPECT_TRUE(reader->state().checkable);
    EXPECT_FALSE(reader->state().checked);
    // The reader obtained earlier must follow this change, so its state may not be a copy taken
    // when it was first asked for.
    button->setChecked(true);
    EXPECT_TRUE(reader->state().checked);
}

} // namespace
