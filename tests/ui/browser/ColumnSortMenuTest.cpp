/*
 * Checks that a sort menu and two stored settings, the sort key and the direction, stay in step
 * both ways. The tests build a menu over a settings file in a temporary directory, trigger its
 * actions or write the settings directly, then read back the ticks, the stored values and the
 * change signals. The ticks show what is stored, while the choice read for sorting falls back to
 * name when the stored text names no key, so the two are checked separately.
 */
#include "ui/browser/ColumnSortMenu.h"

#include "platform/Settings.h"
#include "ui/kit/ControlBackground.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

class ColumnSortMenuTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // Declared after m_dir because its path comes from that directory. Members are destroyed in
    // reverse order, so the settings go before the directory is deleted.
    Settings m_settings{m_dir.filePath(QStringLiteral("settings.ini"))};

    // The key ticked, if any.
    static std::optional<ColumnSort> ticked(const ColumnSortMenu& menu)
    {
        std::optional<ColumnSort> found;
        for (const ColumnSort key : ColumnSorting::all) {
            if (menu.keyItem(key)->isChecked()) {
                // A second tick fails the test but does not end the loop, so the last ticked key
                // is the one returned.
                EXPECT_FALSE(found.has_value()) << "two keys ticked";
                found = key;
            }
        }
        return found;
    }
    // The settings' keys written, in order.
    static QStringList written(const QSignalSpy& spy)
    {
        QStringList keys;
        for (const QList<QVariant>& call : spy)
            keys << call.at(0).toString();
        return keys;
    }
};

TEST_F(ColumnSortMenuTest, IsARoundSortButtonWithTheKeysADividerAndDescending)
{
    ColumnSortMenu menu(m_settings);
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("Sort By"));
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Sort the columns"));
    EXPECT_EQ(menu.size(), QSize(32, 32));
    ASSERT_NE(ControlBackground::of(&menu), nullptr);
    EXPECT_TRUE(ControlBackground::of(&menu)->round());
    EXPECT_EQ(menu.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(menu.menu(), menu.items());

    QStringList texts;
    for (const QAction* action : menu.items()->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_TRUE(action->isSeparator() || action->isCheckable()) << action->text().toStdString();
    }
    EXPECT_EQ(texts, (QStringList{"Name", "Kind", "Size", "Date Created", "Date Modified", "Date Added", "-",
                                  "Descending"}));
    EXPECT_EQ(menu.descendingItem(), menu.items()->actions().constLast());
}

TEST_F(ColumnSortMenuTest, TicksFromTheSettings)
{
    const struct {
        std::optional<QString> stored;
        std::optional<ColumnSort> ticked;
    } cases[] = {
        {std::nullopt, ColumnSort::name}, // absent: the default
        {QStringLiteral("added"), ColumnSort::added},
        {QStringLiteral("kind"), ColumnSort::kind},
        // Names no key: nothing ticked, and the columns sort by name.
        {QStringLiteral("Kind"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        // One settings object serves the whole table, so the key is removed before a case runs and
        // a case without a stored text really means absent. Absent and present but null differ:
        // the first case ticks name, the last ticks nothing.
        m_settings.remove(ColumnSorting::sortKey());
        if (c.stored)
            m_settings.setValue(ColumnSorting::sortKey(), *c.stored);
        ColumnSortMenu menu(m_settings);
        EXPECT_EQ(ticked(menu), c.ticked) << c.stored.value_or(QStringLiteral("(absent)")).toStdString();
        EXPECT_FALSE(menu.descendingItem()->isChecked());
        if (!c.ticked) {
            EXPECT_EQ(ColumnSorting::read(m_settings).key, ColumnSort::name);
        }
    }
    m_settings.setValue(ColumnSorting::descendingKey(), true);
    // The sort key still holds the last case's text here, so this also shows that the direction is
    // read independently of a valid key.
    EXPECT_TRUE(ColumnSortMenu(m_settings).descendingItem()->isChecked());
}

TEST_F(ColumnSortMenuTest, AChoiceWritesItsSettingOnceAndAtOnce)
{
    ColumnSortMenu menu(m_settings);
    // The spy starts once the menu exists, so it records what the triggers write and nothing from
    // construction.
    QSignalSpy spy(&m_settings, &Settings::valueChanged);
    menu.keyItem(ColumnSort::modified)->trigger();
    EXPECT_EQ(written(spy), QStringList{ColumnSorting::sortKey()});
    EXPECT_EQ(m_settings.text(ColumnSorting::sortKey()), QStringLiteral("modified"));
    EXPECT_EQ(ticked(menu), ColumnSort::modified);
    // Choosing a key must leave the direction absent, not store it as false.
    EXPECT_FALSE(m_settings.contains(ColumnSorting::descendingKey()));

    spy.clear();
    menu.descendingItem()->trigger();
    EXPECT_EQ(written(spy), QStringList{ColumnSorting::descendingKey()});
    EXPECT_TRUE(m_settings.boolean(ColumnSorting::descendingKey(), false));
    EXPECT_EQ(ColumnSorting::read(m_settings), (ColumnSortChoice{ColumnSort::modified, true}));

    // Choosing the ticked key again keeps it ticked (it is a choice, not a switch).
    spy.clear();
    menu.keyItem(ColumnSort::modified)->trigger();
    EXPECT_EQ(ticked(menu), ColumnSort::modified);
    EXPECT_EQ(m_settings.text(ColumnSorting::sortKey()), QStringLiteral("modified"));
    menu.descendingItem()->trigger();
    // The fallback passed in is the opposite of the expected value. A missing setting would give
    // true and fail, so false proves that it was stored.
    EXPECT_FALSE(m_settings.boolean(ColumnSorting::descendingKey(), true));
}

TEST_F(ColumnSortMenuTest, AChangeMadeElsewhereReticksAndWritesNothing)
{
    ColumnSortMenu menu(m_settings);
    QSignalSpy spy(&m_settings, &Settings::valueChanged);
    m_settings.setValue(ColumnSorting::sortKey(), QStringLiteral("size"));
    m_settings.setValue(ColumnSorting::descendingKey(), true);
    EXPECT_EQ(ticked(menu), ColumnSort::size);
    EXPECT_TRUE(menu.descendingItem()->isChecked());
    // Text that names no key unticks every key.
    m_settings.setValue(ColumnSorting::sortKey(), QStringLiteral("colour"));
    EXPECT_EQ(ticked(menu), std::nullopt);
    // Removing a setting also signals a change: it is the fourth entry in the spy's list below.
    m_settings.remove(ColumnSorting::descendingKey());
    EXPECT_FALSE(menu.descendingItem()->isChecked());
    // Only the writes made here.
    EXPECT_EQ(written(spy), (QStringList{ColumnSorting::sortKey(), ColumnSorting::descendingKey(),
                                         ColumnSorting::sortKey(), ColumnSorting::descendingKey()}));
    // The unknown text stays stored. The menu shows it as no tick and does not write a valid key
    // over it.
    EXPECT_EQ(m_settings.text(ColumnSorting::sortKey()), QStringLiteral("colour"));

    // From no tick, a choice ticks one again.
    menu.keyItem(ColumnSort::kind)->trigger();
    EXPECT_EQ(ticked(menu), ColumnSort::kind);
    EXPECT_EQ(m_settings.text(ColumnSorting::sortKey()), QStringLiteral("kind"));
}

} // namespace
