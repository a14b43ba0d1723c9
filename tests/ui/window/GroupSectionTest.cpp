/*
 * Exercises the sections of the drives overview through live widgets: what stands below a header,
 * the summary of a collapsed section, the menu and its button's contrast, and renaming in place.
 * Each test calls startWithSections() before show(), because the group ids it works with are
 * filled in there. Actions reach the view as toggles, mouse clicks or key presses, with settle()
 * after those whose effect on the widgets is read next. Sections are looked up by optional group
 * id, where no id means the main section.
 */
#include "ui/window/GroupSection.h"

#include "OverviewFixture.h"
#include "core/AppState.h"
#include "support/FailureBound.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/DriveTileView.h"
#include "ui/window/SectionHints.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The three groups cover the cases a section tells apart: more drives than the summary has icons
// for, a single drive for the singular wording, and no drive at all.
class GroupSectionTest : public OverviewFixture {
protected:
    // Photos holds Disk1 … Disk11, Solo holds Disk12, Empty nothing; the main section is empty.
    void startWithSections()
    {
        // Twelve drives match the indexes 0 to 11 handed out below, so none is left over and the
        // main section stays empty.
        startWith(12, 2);
        photos = group("Photos", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        solo = group("Solo", {11});
        empty = group("Empty", {});
        reload();
    }
    // Comparing optionals lets std::nullopt match just the section without a group id. The result
    // is nullptr when no section matches, which some callers assert against before use.
    GroupSection* section(std::optional<int64_t> id) const
    {
        for (GroupSection* s : view->groupSections()) {
            if (s->section() == id)
                return s;
        }
        return nullptr;
    }
    // The view keys a group's section by its id in decimal and the one without an id by "main".
    // Settling here lets callers read visibility and heights straight afterwards.
    void collapse(std::optional<int64_t> id, bool collapsed)
    {
        view->toggleCollapsed(collapsed, id ? QString::number(*id) : QStringLiteral("main"));
        settle();
    }
    // The height without the margin that TileBlock::reach() adds above and below, so that it can
    // be compared with header, spacing and content alone.
    static int inner(const GroupSection* s)
    {
        return s->height() - TileBlock::reach().top() - TileBlock::reach().bottom();
    }

    // Zero until startWithSections() has run; the case table below takes their addresses, so they
    // must be set before a case reads through them.
    int64_t photos = 0, solo = 0, empty = 0;
};

// Each case sets one section's state, then checks the chevron's tooltip, which of the two hints is
// visible, and the section's height. The height shows that nothing else takes up room below the
// header.
TEST_F(GroupSectionTest, WhatASectionShowsBelowItsHeader)
{
    startWithSections();
    show(800, 900);
    enum class Shown { drives, hint, summary, header };
    const struct {
        const char* name;
        bool main;
        // Null for the main section, so it is read through only when main is false.
        int64_t* group;
        bool collapsed;
        Shown shown;
        QString text;
    } cases[] = {
        {"drives, expanded", false, &photos, false, Shown::drives, {}},
        {"drives, collapsed", false, &photos, true, Shown::summary, QStringLiteral("11 drives")},
        {"one drive, collapsed", false, &solo, true, Shown::summary, QStringLiteral("1 drive")},
        {"empty group, expanded", false, &empty, false, Shown::hint, QStringLiteral("Drag drives here")},
        {"empty group, collapsed", false, &empty, true, Shown::header, {}},
        {"empty main, expanded", true, nullptr, false, Shown::hint,
         QStringLiteral("Drag drives here to remove them from their group")},
        {"empty main, collapsed", true, nullptr, true, Shown::header, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set apart from its declaration: GCC 12 takes the conditional form for a read of an
        // uninitialised value (-Wmaybe-uninitialized) in optimised builds.
        std::optional<int64_t> id;
        if (!c.main)
            id = *c.group;
        collapse(id, c.collapsed);
        GroupSection* s = section(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->chevron()->toolTip(), c.collapsed ? QStringLiteral("Show drives") : QStringLiteral("Hide drives"));
        EXPECT_EQ(s->emptyHint()->isVisible(), c.shown == Shown::hint);
        EXPECT_EQ(s->collapsedHint()->isVisible(), c.shown == Shown::summary);
        // The content starts one spacing below the header, so taking that spacing off leaves the
        // header's own height.
        const int header = s->contentTop() - GroupSection::spacing;
        switch (c.shown) {
        case Shown::drives:
            EXPECT_TRUE(view->tile(ids[0])->isVisible());
            // A lower bound only, as the tiles' exact height is not fixed here: the content must
            // be taller than 54, the least height accepted for the empty hint below.
            EXPECT_GT(inner(s), header + GroupSection::spacing + 54);
            break;
        case Shown::hint:
            EXPECT_EQ(s->emptyHint()->text(), c.text);
            EXPECT_GE(s->emptyHint()->height(), 54);
            EXPECT_EQ(inner(s), header + GroupSection::spacing + s->emptyHint()->height());
            break;
        case Shown::summary:
            EXPECT_EQ(s->collapsedHint()->countText(), c.text);
            for (const int64_t drive : s->collapsedHint()->iconDrives()) {
                // A drive of a collapsed section may have no tile at all; if it has one, it must
                // be hidden.
                if (DriveTileView* t = view->tile(drive)) {
                    EXPECT_FALSE(t->isVisible());
                }
            }
            EXPECT_EQ(inner(s), header + GroupSection::spacing + CollapsedHint::tileHeight);
            break;
        case Shown::header:
            // With nothing below it, the header is the whole height: the spacing goes too.
            EXPECT_EQ(inner(s), header);
            break;
        }
        // Expands the section again, so that a collapsed case leaves nothing behind for the next
        // one.
        collapse(id, false);
    }
}

// With 11 drives the summary has icons for 8 and counts the other 11 - 8 = 3 as "+3". With one
// drive nothing is left over, so that text is empty.
TEST_F(GroupSectionTest, TheSummaryShowsTheFirstEightAndHowManyMore)
{
    startWithSections();
    show();
    collapse(photos, true);
    collapse(solo, true);
    const CollapsedHint* many = section(photos)->collapsedHint();
    std::vector<int64_t> firstEight;
    // The expected ids follow the state's own order for the section, so the comparison covers the
    // icons' order as well as their choice.
    for (const Drive& d : state->drivesInSection(photos)) {
        if (firstEight.size() < 8)
            firstEight.push_back(d.id);
    }
    EXPECT_EQ(many->iconDrives(), firstEight);
    EXPECT_EQ(many->countText(), QStringLiteral("11 drives"));
    EXPECT_EQ(many->moreText(), QStringLiteral("+3"));
    const CollapsedHint* one = section(solo)->collapsedHint();
    EXPECT_EQ(one->iconDrives(), std::vector<int64_t>{ids[11]});
    EXPECT_EQ(one->countText(), QStringLiteral("1 drive"));
    EXPECT_EQ(one->moreText(), QString());

    // A click on the summary expands the section; the chevron collapses it again.
    QTest::mouseClick(section(photos)->collapsedHint(), Qt::LeftButton, {}, QPoint(40, 20));
    settle();
    // Both the stored key and the widgets are checked, as a section could look expanded while its
    // key stayed in the collapsed list.
    EXPECT_FALSE(view->collapsedKeys().contains(QString::number(photos)));
    EXPECT_TRUE(view->tile(ids[0])->isVisible());
    QTest::mouseClick(section(photos)->chevron(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(view->collapsedKeys().contains(QString::number(photos)));
    EXPECT_TRUE(section(photos)->collapsedHint()->isVisible());
}

// The relative luminance of a colour, as contrast is measured between two.
double luminance(const QColor& c)
{
    // Turns an sRGB channel from 0 to 1 into linear light: 0.5 becomes about 0.214. The weights in
    // the next step add up to 1, so black gives 0 and white 1.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the two colours does not matter. Equal colours give 1, the least possible; black
// and white give 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The section menu's "···" stands out from the window at least as much as the secondary text, in
// both appearances.
TEST_F(GroupSectionTest, TheSectionMenuButtonIsAsLegibleAsSecondaryText)
{
    startWithSections();
    show();
    for (const AppearanceMode mode : {AppearanceMode(AppearanceMode::light), AppearanceMode(AppearanceMode::dark)}) {
        AppearanceMode::apply(mode);
        settle();
        GroupSection* s = section(photos);
        ASSERT_NE(s, nullptr);
        auto* button = s->findChild<QAbstractButton*>(QStringLiteral("sectionMenuButton"));
        ASSERT_NE(button, nullptr);
        // Grabbed through the view and not from the button alone, so that the picture includes
        // what is painted behind the button.
        const QImage image = view->grab(QRect(button->mapTo(view, QPoint(0, 0)), button->size())).toImage();
        // The corner pixel serves as background, which holds as long as the dots do not reach it.
        const QColor back = image.pixelColor(0, 0);
        double strongest = 1;
        // Smoothed edges blend into the background, so the pixel with the highest contrast stands
        // for the colour of the dots.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                strongest = std::max(strongest, contrast(image.pixelColor(x, y), back));
        }
        const double secondary = contrast(ThemeColors::current().dim.resolve(view->palette()), back);
        EXPECT_GE(strongest, secondary) << (mode == AppearanceMode(AppearanceMode::light) ? "light" : "dark");
    }
    // The appearance is set through a static call and not on this test's window, so it is put back
    // for the tests that follow.
    AppearanceMode::apply(AppearanceMode::system);
}

// Only visible actions count as offered, so an entry may exist in the main section's menu as long
// as it is hidden there.
TEST_F(GroupSectionTest, OnlyAGroupOffersDeletingItself)
{
    startWithSections();
    show();
    const auto deleteAction = [](GroupSection* s) -> QAction* {
        for (QAction* a : s->menu()->actions()) {
            if (a->text() == QStringLiteral("Delete Group…"))
                return a;
        }
        return nullptr;
    };
    for (GroupSection* s : view->groupSections()) {
        QStringList shown;
        for (QAction* a : s->menu()->actions()) {
            if (a->isVisible())
                shown << a->text();
        }
        EXPECT_EQ(shown, s->section() ? QStringList({"Rename…", "Delete Group…"}) : QStringList({"Rename…"}));
    }
    // Solo is a group, so the lookup finds the entry. Triggering it only records the group as the
    // one to delete; all three groups are still there afterwards.
    deleteAction(section(solo))->trigger();
    ASSERT_TRUE(state->groupToDelete().has_value());
    EXPECT_EQ(state->groupToDelete()->id, solo);
    // Deleting waits for the main window's confirmation.
    EXPECT_EQ(state->groups().size(), 3u);
}

TEST_F(GroupSectionTest, RenamingInPlace)
{
    startWithSections();
    // A stored name in mixed case differs from the capitals in the title, so the test can tell
    // which of the two the field opens with.
    state->renameMainGroup(QStringLiteral("Loose drives"));
    show();
    auto* elsewhere = new QLineEdit(window.get());
    window->layout()->addWidget(elsewhere);
    window->activateWindow();
    // Keyboard focus needs an active window; without it the focus checks and the store on focus
    // loss would not work.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), failureBoundMs));
    countRenames();
    ASSERT_EQ(section(std::nullopt)->title(), QStringLiteral("LOOSE DRIVES"));

    using Act = std::function<void(QLineEdit*)>;
    const Act enter = [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Return); };
    const Act escape = [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Escape); };
    const Act clickElsewhere = [&](QLineEdit*) { QTest::mouseClick(elsewhere, Qt::LeftButton); };
    const struct {
        const char* name;
        bool main;
        const char* typed; // null: the field is left as it opened
        std::vector<Act> acts;
        const char* name_after;
        int64_t stored;
    } cases[] = {
        {"Return stores once, the focus loss after it nothing", false, "Trips", {enter, clickElsewhere}, "Trips", 1},
        {"Escape stores nothing, also once the focus moves", false, "Other", {escape, clickElsewhere}, "Trips", 0},
        {"a click elsewhere stores", false, "  Travel ", {clickElsewhere}, "Travel", 1},
        {"spaces only keep the name", false, "   ", {enter}, "Travel", 0},
        {"the same name writes nothing", false, nullptr, {enter}, "Travel", 0},
        {"the main section's stored name is edited", true, "Unsorted", {enter}, "Unsorted", 1},
        {"the main section, Escape", true, "x", {escape}, "Unsorted", 0},
    };
    // The cases build on each other: "Trips" stored by the first is what Escape must keep in the
    // second, and "Travel" from the third is the name the next two start from. Their order
    // matters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GroupSection* s = section(c.main ? std::nullopt : std::optional(photos));
        ASSERT_NE(s, nullptr);
        const int64_t before = renames();
        QTest::mouseDClick(s->header(), Qt::LeftButton);
        ASSERT_TRUE(s->editing());
        QLineEdit* field = s->nameField();
        EXPECT_TRUE(field->isVisible());
        // The stored text, not the capitals shown.
        EXPECT_EQ(field->text(),
                  c.main ? QString::fromStdString(m_db->metaValue("mainGroupName").value_or("")) : s->title());
        // The focus comes on the next turn.
        settle();
        EXPECT_TRUE(field->hasFocus());
        // Selecting everything first makes the typed text replace the old name instead of adding
        // to it.
        if (c.typed) {
            field->selectAll();
            QTest::keyClicks(field, QString::fromUtf8(c.typed));
        }
        for (const Act& act : c.acts)
            act(field);
        settle();
        EXPECT_FALSE(s->editing());
        EXPECT_FALSE(field->isVisible());
        // Counts writes, not just the resulting name: Return followed by a focus loss must give 1,
        // and an unchanged name 0.
        EXPECT_EQ(renames() - before, c.stored);
        const QString expected = QString::fromUtf8(c.name_after);
        if (c.main) {
            EXPECT_EQ(state->mainGroupName(), expected);
            EXPECT_EQ(section(std::nullopt)->title(), expected.toUpper());
        } else {
            EXPECT_EQ(state->sectionName(photos), expected);
            EXPECT_EQ(section(photos)->title(), expected);
        }
    }
}

} // namespace
