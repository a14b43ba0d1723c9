/*
 * Checks a picker of text segments: which segment a set id selects, where the pill is drawn, and
 * what a click reports. Clicks emit the item's id, while setting the selection from code emits
 * nothing.
 */
#include "ui/kit/GlassTextPicker.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QList<GlassTextPicker::Item> looks{
    {QStringLiteral("system"), QStringLiteral("Automatic")},
    {QStringLiteral("light"), QStringLiteral("Light")},
    {QStringLiteral("dark"), QStringLiteral("Dark")},
};

TEST(GlassTextPicker, AClickReportsItsIdAlsoForTheSelectedSegment)
{
    GlassTextPicker picker(looks);
    picker.setSelection(QStringLiteral("light"));
    picker.show();
    QSignalSpy chosen(&picker, &GlassTextPicker::chosen);
    ASSERT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.segment(2)->text(), QStringLiteral("Dark"));
    EXPECT_EQ(picker.selectedIndex(), 1);
    EXPECT_TRUE(chosen.isEmpty());

    QTest::mouseClick(picker.segment(2), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("dark"));
    EXPECT_EQ(picker.selection(), QStringLiteral("dark"));
    EXPECT_EQ(picker.selectedIndex(), 2);
    // Compared right after the click, so the pill must already stand on the new segment.
    EXPECT_EQ(picker.pillRect(), QRectF(picker.segment(2)->geometry()));

    // A second click on the segment already selected must be reported again, not swallowed as no
    // change.
    QTest::mouseClick(picker.segment(2), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toString(), QStringLiteral("dark"));
}

struct SelectionCase {
    const char* id;
    std::optional<int> index;
};

// Ids match exactly: "Dark" is a title and differs from the id "dark" by case, so it selects no
// segment. The unknown id is still kept and returned by selection().
TEST(GlassTextPicker, AnUnknownIdShowsNoPill)
{
    const SelectionCase cases[] = {
        {"system", 0}, {"dark", 2}, {"Dark", std::nullopt}, {"", std::nullopt}, {"purple", std::nullopt}};
    for (const SelectionCase& c : cases) {
        GlassTextPicker picker(looks);
        picker.show();
        QSignalSpy chosen(&picker, &GlassTextPicker::chosen);
        picker.setSelection(QString::fromLatin1(c.id));
        EXPECT_EQ(picker.selectedIndex(), c.index) << c.id;
        EXPECT_EQ(picker.pillRect().isEmpty(), !c.index) << c.id;
        EXPECT_EQ(picker.selection(), QString::fromLatin1(c.id));
        EXPECT_TRUE(chosen.isEmpty()) << c.id;
    }
}

TEST(GlassTextPicker, SegmentsAreReadByTheirTexts)
{
    GlassTextPicker picker(looks);
    picker.show();
    for (int i = 0; i < picker.count(); ++i) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(picker.segment(i));
        ASSERT_NE(reader, nullptr);
        // The name read out is the visible title, for instance "Automatic", not the id "system".
        EXPECT_EQ(reader->text(QAccessible::Name), looks[i].title);
    }
}

} // namespace
