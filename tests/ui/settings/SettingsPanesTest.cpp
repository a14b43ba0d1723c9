/*
 * Drives the General and Appearance panes and the window holding them through real mouse and key
 * events, then compares three things: what the controls show, what the settings store, and what
 * the running program has applied. Most tests follow one order: put values into the settings,
 * start the coordinator if it is needed, build the pane, act, and read back. That order matters
 * because a value stored beforehand tests how a pane reads, while a click tests how it writes. The
 * applied appearance and the application icon are shared by the whole process, so tests that
 * change them restore them on leaving.
 */
#include "platform/Settings.h"
#include "ui/kit/AppIconChoice.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/kit/GlassTextPicker.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/kit/WheelRubberBand.h"
#include "ui/settings/AppSettingsView.h"
#include "ui/kit/Glyphs.h"
#include "ui/settings/GeneralPane.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/ThemePane.h"

#include "support/CoordinatorHarness.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every key the settings hold, with its value.
QStringList storedPairs(const Settings& settings)
{
    // Joining key and value lets one list comparison catch a changed value, an extra key and a
    // missing key together. An empty list means that nothing at all was stored.
    QStringList all;
    for (const QString& key : settings.keys())
        all << key + QLatin1Char('=') + settings.value(key).toString();
    return all;
}

// Clicks the inner button instead of setting the state in code, so the handlers behind a person's
// click run too. Calling it twice brings the switch back to where it began.
void flip(SettingsToggle* toggle)
{
    QTest::mouseClick(toggle->switchButton(), Qt::LeftButton);
}

class GeneralPaneTest : public CoordinatorFixture {};

TEST_F(GeneralPaneTest, AFreshInstallationShowsTheDefaultsAndWritesNothing)
{
    AppState& state = start();
    GeneralPane pane(state, *m_settings);
    pane.show();
    EXPECT_TRUE(pane.askOnConnect()->isOn());
    EXPECT_FALSE(pane.askDetails()->isOn());
    EXPECT_FALSE(pane.askPurchase()->isOn());
    EXPECT_FALSE(pane.connectedFirst()->isOn());
    EXPECT_FALSE(pane.launchAtLogin()->isOn());
    EXPECT_EQ(pane.rescan()->currentText(), QStringLiteral("Manually"));
    QStringList names;
    // Text and data are checked as pairs because the data is what gets stored: "Only the first
    // time" must go in as "once". The order counts as well, since the arrow keys step through it
    // in the test of written changes.
    for (int i = 0; i < pane.rescan()->count(); ++i)
        names << pane.rescan()->itemText(i) + QLatin1Char('/') + pane.rescan()->itemData(i).toString();
    EXPECT_EQ(names, (QStringList{"Manually/manual", "Only the first time/once", "Every connect/everyConnect",
                                  "Daily/daily", "Weekly/weekly", "Monthly/monthly"}));
    EXPECT_EQ(pane.askOnConnect()->label()->text(), QStringLiteral("Show a Notice in the Tray"));
    EXPECT_EQ(pane.askDetails()->label()->text(), QStringLiteral("Choose Icon, Type & Brand Manually"));
    // Checked last, so that it covers building the pane, showing it and reading every control.
    EXPECT_TRUE(storedPairs(*m_settings).isEmpty());
}

// A non-null `picked` sends the case to the picker, and `on` is then ignored. A null `picked`
// sends it to the switch that belongs to `key`.
struct StoredCase {
    const char* key;
    const char* stored;
    // What shows: the switch's state, or the picker's text ("" for no item).
    bool on;
    const char* picked;
};

TEST_F(GeneralPaneTest, StoredValuesShowAsTheirReadersReadThem)
{
    const StoredCase cases[] = {
        // The notice is asked for unless the key says "false": a "NO" from elsewhere reads true.
        {"askOnConnect", "NO", true, nullptr},
        {"askOnConnect", "false", false, nullptr},
        {"askDetailsOnConnect", "true", true, nullptr},
        {"askPurchaseDate", "true", true, nullptr},
        {"connectedFirst", "true", true, nullptr},
        {"rescanPolicy", "weekly", false, "Weekly"},
        {"rescanPolicy", "Weekly", false, ""},
        {"rescanPolicy", "sometimes", false, ""},
    };
    for (const StoredCase& c : cases) {
        // Each case needs empty settings, because the check at the end of the loop expects exactly
        // one stored pair. A key left over from the case before would break it.
        startOver();
        // Stored before the coordinator starts and the pane is built, so the pane meets the value
        // while it is being set up and not as a later change.
        m_settings->setValue(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        GeneralPane pane(start(), *m_settings);
        // Serves twice: as the message of a failure and as the one pair expected in the settings,
        // for example "askOnConnect=NO".
        const QString what = QStringLiteral("%1=%2").arg(c.key, c.stored);
        if (c.picked) {
            EXPECT_EQ(pane.rescan()->currentText(), QString::fromUtf8(c.picked)) << what.toStdString();
            // An empty `picked` demands an index below zero, so no item may be selected. Stored
            // "weekly" matches an item's data and shows "Weekly", but stored "Weekly" differs in
            // case, matches nothing and leaves the text empty.
            EXPECT_EQ(pane.rescan()->currentIndex() < 0, *c.picked == 0) << what.toStdString();
        } else {
            // The std::string on one side makes this compare characters; two plain `const char*`
            // would compare addresses. A key not named here falls through to the connectedFirst
            // switch, so a case for another switch needs its own branch.
            SettingsToggle* toggle = c.key == std::string("askOnConnect")          ? pane.askOnConnect()
                                     : c.key == std::string("askDetailsOnConnect") ? pane.askDetails()
                                     : c.key == std::string("askPurchaseDate")     ? pane.askPurchase()
                                                                                    : pane.connectedFirst();
            EXPECT_EQ(toggle->isOn(), c.on) << what.toStdString();
        }
        // Shown, nothing written back.
        EXPECT_EQ(storedPairs(*m_settings), QStringList{what}) << what.toStdString();
    }
}

TEST_F(GeneralPaneTest, EveryChangeIsWrittenAtOnce)
{
    AppState& state = start();
    GeneralPane pane(state, *m_settings);
    pane.show();
    // Created after the pane is built and shown, so it counts only the writes caused by the
    // clicks: three switches flipped twice make 3 × 2 = 6. The picker is used after that count, as
    // its writes would add to it.
    QSignalSpy writes(m_settings.get(), &Settings::valueChanged);
    const std::pair<SettingsToggle*, const char*> toggles[] = {
        {pane.askOnConnect(), "askOnConnect"},
        {pane.askDetails(), "askDetailsOnConnect"},
        {pane.askPurchase(), "askPurchaseDate"},
    };
    for (const auto& [toggle, key] : toggles) {
        // The starting states differ: askOnConnect begins on, so its first flip stores "false",
        // while the other two begin off and store "true". The second flip must store the opposite
        // text, not remove the key.
        const bool before = toggle->isOn();
        flip(toggle);
        EXPECT_EQ(m_settings->value(QString::fromLatin1(key)).toString(), before ? "false" : "true") << key;
        flip(toggle);
        EXPECT_EQ(m_settings->value(QString::fromLatin1(key)).toString(), before ? "true" : "false") << key;
    }
    // Back and forth: each change one write.
    EXPECT_EQ(writes.size(), 6);

    // With no stored policy the picker stands on its first item, "manual", so each press of Down
    // moves one item on: first "once", then "everyConnect".
    pane.rescan()->setFocus();
    QTest::keyClick(pane.rescan(), Qt::Key_Down);
    EXPECT_EQ(m_settings->text(QStringLiteral("rescanPolicy")), QStringLiteral("once"));
    QTest::keyClick(pane.rescan(), Qt::Key_Down);
    EXPECT_EQ(m_settings->text(QStringLiteral("rescanPolicy")), QStringLiteral("everyConnect"));
}

TEST_F(GeneralPaneTest, ConnectedDrivesFirstReordersTheSectionsAtOnce)
{
    // Alpha precedes Beta by name and by insertion alike, so Beta can come first later only
    // because it is connected.
    const int64_t offline = m_db->addDrive(volume("A", "Alpha"), std::nullopt, std::nullopt);
    const MountedVolume b = volume("B", "Beta");
    const int64_t online = m_db->addDrive(b, std::nullopt, std::nullopt);
    // Has to be filled before start(), so that Beta counts as connected from the beginning.
    m_watcher.mountedAtStart.push_back(b);
    AppState& state = start();
    // Asks the state afresh at each call, so the same lambda serves before and after every flip.
    const auto order = [&] {
        std::vector<int64_t> ids;
        for (const Drive& d : state.drivesInSection(std::nullopt))
            ids.push_back(d.id);
        return ids;
    };
    ASSERT_EQ(order(), (std::vector<int64_t>{offline, online}));

    GeneralPane pane(state, *m_settings);
    pane.show();
    QSignalSpy drivesChanged(&state, &AppState::drivesChanged);
    // Shown: nothing announced.
    settle();
    EXPECT_TRUE(drivesChanged.isEmpty());

    flip(pane.connectedFirst());
    EXPECT_EQ(drivesChanged.size(), 1);
    EXPECT_EQ(order(), (std::vector<int64_t>{online, offline}));
    flip(pane.connectedFirst());
    // The spy counts from its creation, so the total of 2 means that the second flip announced
    // exactly one more change.
    EXPECT_EQ(drivesChanged.size(), 2);
    EXPECT_EQ(order(), (std::vector<int64_t>{offline, online}));
}

TEST_F(GeneralPaneTest, LaunchAtLoginShowsTheSystemsRecord)
{
    AppState& state = start();
    GeneralPane pane(state, *m_settings);
    pane.show();
    SettingsToggle* toggle = pane.launchAtLogin();

    flip(toggle);
    EXPECT_TRUE(m_loginItem.enabled);
    EXPECT_TRUE(toggle->isOn());

    // Changed elsewhere: the coordinator's next announcement shows it.
    m_loginItem.enabled = false;
    state.notifyChanged();
    // Waits instead of checking at once, because the announcement may reach the switch only after
    // events have been processed.
    EXPECT_TRUE(waitUntil([&] { return !toggle->isOn(); }));

    // A refusal: the message, and the switch back off.
    m_loginItem.refusal = QStringLiteral("The folder is read-only");
    // The switch is off at this point, so the click asks to turn the login item on, and that is
    // the request refused.
    flip(toggle);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Could not change Launch at Login: The folder is read-only"));
    // Checked again once pending work is done: a late update must not turn the switch back on
    // after the refusal.
    settle();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(m_loginItem.enabled);
    // Launch at Login has no key of its own.
    EXPECT_TRUE(storedPairs(*m_settings).isEmpty());
}

// The look the test program had, put back after a test that changes it.
struct KeepLook {
    // As a destructor this also runs when an ASSERT leaves the test early. Tests declare the
    // object first, so it is destroyed last, after the pane and the harness.
    ~KeepLook()
    {
        AppearanceMode::apply(AppearanceMode::system);
        AppIconChoice::apply(AppIconChoice::blue);
    }
};

QImage iconImage(const QIcon& icon)
{
    // QImage's comparison takes size and format into account as well as pixels, so both icons are
    // brought to one size and one format first.
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

// `before` is applied directly, without being stored, and so may disagree with `stored`. That
// disagreement is what shows whether a click applied anything.
struct ThemeCase {
    const char* stored; // nullptr: absent
    const char* clicked; // a segment's title
    AppearanceMode before; // applied before the click
    AppearanceMode after;
    const char* storedAfter;
};

TEST(ThemePane, AChosenAppearanceIsStoredAndAppliedOnlyWhenItChanged)
{
    const KeepLook keep;
    // In the third row "light" is stored, dark is applied and "Light" is clicked: the choice is
    // already selected, so dark stays. In the last row "purple" selects no segment, so clicking
    // "Automatic" counts as a change and replaces it with "system".
    const ThemeCase cases[] = {
        {nullptr, "Dark", AppearanceMode::light, AppearanceMode::dark, "dark"},
        {"dark", "Automatic", AppearanceMode::dark, AppearanceMode::system, "system"},
        {"light", "Light", AppearanceMode::dark, AppearanceMode::dark, "light"},
        {"dark", "Dark", AppearanceMode::light, AppearanceMode::light, "dark"},
        {"purple", "Automatic", AppearanceMode::dark, AppearanceMode::system, "system"},
    };
    for (const ThemeCase& c : cases) {
        CoordinatorHarness core;
        Settings& settings = *core.m_settings;
        if (c.stored)
            settings.setValue(QStringLiteral("appearance"), QString::fromLatin1(c.stored));
        AppearanceMode::apply(c.before);
        ThemePane pane(settings);
        pane.show();
        GlassTextPicker* picker = pane.appearance();
        const QString what = QStringLiteral("%1, %2").arg(c.stored ? c.stored : "(absent)", c.clicked);
        // Segments are found by title, so the cases don't depend on their order. A title that
        // isn't found leaves -1, and the ASSERT stops the test before it is used as an index.
        int segment = -1;
        for (int i = 0; i < picker->count(); ++i) {
            if (picker->segment(i)->text() == QLatin1String(c.clicked))
                segment = i;
        }
        ASSERT_GE(segment, 0) << what.toStdString();
        QTest::mouseClick(picker->segment(segment), Qt::LeftButton);
        EXPECT_EQ(AppearanceMode::applied(), c.after) << what.toStdString();
        EXPECT_EQ(settings.text(QStringLiteral("appearance")), QString::fromLatin1(c.storedAfter)) << what.toStdString();
        EXPECT_EQ(picker->selectedIndex(), segment) << what.toStdString();
    }
}

TEST(ThemePane, FreshPaneShowsAutomaticAndBlueAndAnUnknownTextNoPill)
{
    CoordinatorHarness core;
    Settings& settings = *core.m_settings;
    {
        ThemePane pane(settings);
        EXPECT_EQ(pane.appearance()->selection(), QStringLiteral("system"));
        EXPECT_EQ(pane.appearance()->segment(*pane.appearance()->selectedIndex())->text(), QStringLiteral("Automatic"));
        EXPECT_EQ(pane.appIcon()->segment(*pane.appIcon()->selectedIndex())->text(), QStringLiteral("Blue"));
        EXPECT_TRUE(settings.keys().isEmpty());
    }
    // "Dark" with a capital is not the stored form "dark", so it counts as unknown just as "green"
    // does. The first pane is already gone here, and the second reads both texts as it is built.
    settings.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    settings.setValue(QStringLiteral("appIcon"), QStringLiteral("green"));
    ThemePane pane(settings);
    EXPECT_EQ(pane.appearance()->selectedIndex(), std::nullopt);
    EXPECT_TRUE(pane.appearance()->pillRect().isEmpty());
    EXPECT_EQ(pane.appIcon()->selectedIndex(), std::nullopt);
}

TEST(ThemePane, NeonAndBlueChangeTheApplicationsIconAtOnce)
{
    const KeepLook keep;
    CoordinatorHarness core;
    Settings& settings = *core.m_settings;
    AppIconChoice::apply(AppIconChoice::blue);
    ThemePane pane(settings);
    pane.show();
    const QImage blue = iconImage(AppIconChoice::icon(AppIconChoice::blue));
    const QImage neon = iconImage(AppIconChoice::icon(AppIconChoice::neon));
    // If the two icons looked alike, the comparisons after the clicks would pass without proving
    // anything, so the test stops here.
    ASSERT_NE(blue, neon);

    QTest::mouseClick(pane.appIcon()->segment(1), Qt::LeftButton);
    EXPECT_EQ(settings.text(QStringLiteral("appIcon")), QStringLiteral("neon"));
    EXPECT_EQ(iconImage(QApplication::windowIcon()), neon);
    QTest::mouseClick(pane.appIcon()->segment(0), Qt::LeftButton);
    EXPECT_EQ(settings.text(QStringLiteral("appIcon")), QStringLiteral("blue"));
    EXPECT_EQ(iconImage(QApplication::windowIcon()), blue);
}

TEST(AppSettingsView, EachChoiceBuildsItsPaneAnewUnderItsTitle)
{
    CoordinatorHarness core;
    AppSettingsView view(core.start(), *core.m_settings);
    view.show();
    // A QPointer turns null when its widget is destroyed. No events are processed between choose()
    // and the isNull() checks below, so the old pane must be deleted within the call; a deferred
    // deletion would fail them.
    QPointer<QWidget> general = view.paneWidget();
    ASSERT_NE(qobject_cast<GeneralPane*>(general.data()), nullptr);
    EXPECT_EQ(view.paneArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view.paneArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_NE(view.paneArea()->findChild<WheelRubberBand*>(), nullptr);
    auto* title = view.paneArea()->widget()->findChild<QLabel*>(QStringLiteral("paneTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("General"));
    EXPECT_EQ(title->font().pixelSize(), 22);
    EXPECT_TRUE(title->font().bold());

    // Taller than the window, the General pane scrolls exactly to its last box and the padding.
    QCoreApplication::processEvents();
    QWidget* content = view.paneArea()->widget();
    EXPECT_GT(content->height(), view.paneArea()->viewport()->height());
    // QRect::bottom() is top + height - 1, hence the + 1. A pane with its top at 80 and a height
    // of 700 has its bottom at 779, so the content would have to be 780 + 32 = 812 high.
    EXPECT_EQ(content->height() - (general->geometry().bottom() + 1), 32);
    EXPECT_EQ(general->geometry().top() - (title->geometry().bottom() + 1), 20);
    EXPECT_EQ(title->geometry().top(), 26);
    EXPECT_EQ(general->geometry().left(), 32);
    // The 64 is the left margin of 32 and an equal one on the right.
    EXPECT_EQ(general->width(), content->width() - 64);

    view.choose(AppSettingsView::Pane::theme);
    EXPECT_TRUE(general.isNull());
    QPointer<QWidget> theme = view.paneWidget();
    EXPECT_NE(qobject_cast<ThemePane*>(theme.data()), nullptr);
    view.choose(AppSettingsView::Pane::general);
    EXPECT_TRUE(theme.isNull());
    EXPECT_NE(qobject_cast<GeneralPane*>(view.paneWidget()), nullptr);
    // The label is looked up again because the earlier `title` pointer may not outlive a change of
    // pane.
    EXPECT_EQ(view.paneArea()->widget()->findChild<QLabel*>(QStringLiteral("paneTitle"))->text(),
              QStringLiteral("General"));
    EXPECT_EQ(view.size(), QSize(820, 600));
}

struct PaneRow {
    const char* title;
    const char* symbol;
    QColor tint;
};

TEST(AppSettingsView, SidebarRowsShowEachPanesSymbolOnItsTint)
{
    CoordinatorHarness core;
    AppSettingsView view(core.start(), *core.m_settings);
    view.show();
    const PaneRow rows[] = {
        {"General", "gearshape.fill", QColor(142, 142, 147)},
        {"Appearance", "circle.lefthalf.filled", QColor(255, 94, 138)},
        {"Thumbnails", "photo.on.rectangle.angled", QColor(48, 176, 199)},
    };
    SettingsSidebar* list = view.sidebar();
    // An ASSERT, because the loop below dereferences item(i), which is null for a row that doesn't
    // exist. The rows are matched by position, so `rows` must keep the sidebar's order.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->width(), 220);
    for (int i = 0; i < 3; ++i) {
        const QListWidgetItem* row = list->item(i);
        EXPECT_EQ(row->text(), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(row->data(SettingsSidebarDelegate::SymbolRole).toString(), QString::fromUtf8(rows[i].symbol));
        EXPECT_EQ(row->data(SettingsSidebarDelegate::TintRole).value<QColor>(), rows[i].tint);
        EXPECT_TRUE(Glyphs::exists(QString::fromUtf8(rows[i].symbol)));
        // The tile's 26 and 3 above and below, inside the highlight's 2 of room.
        EXPECT_EQ(list->visualItemRect(row).height(), 26 + 2 * 3 + 4);
    }
    // The gradient's top is about a tenth lighter than the tint, which is its bottom.
    const QColor top = SettingsSidebarDelegate::gradientTop(QColor(142, 142, 147));
    // The tint's value is its largest channel, 147 / 255 ≈ 0.576, so the top should be near 0.634.
    // The tolerance of 0.01 leaves room for rounding, and the hue check below makes sure that only
    // the lightness moved.
    EXPECT_NEAR(top.valueF(), QColor(142, 142, 147).valueF() * 1.1, 0.01);
    EXPECT_EQ(top.hue(), QColor(142, 142, 147).hue());
}

} // namespace
