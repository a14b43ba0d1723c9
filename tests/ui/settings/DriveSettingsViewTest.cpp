/*
 * Tests the drive settings sheet from its opening to the rows it leaves in the catalog. A test
 * prepares the catalog, starts the coordinator, opens the sheet on a copy of the drive's record,
 * edits through the real widgets and then saves or cancels. Triggers on the drives table log each
 * column a save updates, so the order of the writes can be compared as well as the stored values.
 * Save dismisses the sheet before its writes have to be done, so tests wait for the save task
 * before they read the catalog.
 */
#include "ui/settings/DriveSettingsView.h"

#include "catalog/IsolatedName.h"
#include "core/LetteredDrives.h"
#include "core/TaskBoard.h"
#include "ui/kit/AlertDialog.h"
#include "ui/kit/ColorSwatchPicker.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/GlassSegmentRow.h"
#include "ui/kit/GlassTextPicker.h"
#include "ui/kit/TechButton.h"
#include "ui/settings/PurchaseDateField.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/window/NoteField.h"
#include "volumes/MountedVolume.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drive "P" (a Seagate hard disk) and the group "G", under a coordinator over a real catalog. Every
// write the sheet's save makes to the drive's row is written down in order.
class DriveSettingsViewTest : public LetteredDrives {
protected:
    void SetUp() override
    {
        addDrives("P");
        g = addGroup('G');
        // The integer primary key grows with each insert into the log, so sorting by n gives back
        // the order of the writes.
        exec("CREATE TABLE writes(n INTEGER PRIMARY KEY, what TEXT)");
        // An UPDATE OF trigger fires when the statement names the column, even if the value stays
        // the same. That is why a save without edits still logs "label color group_id". Note and
        // kind have no trigger; a change to them shows only in the stored record.
        for (const char* column : {"label", "manufacturer", "icon_manual", "color", "group_id", "purchased_at"}) {
            exec(std::string("CREATE TRIGGER written_") + column + " AFTER UPDATE OF " + column +
                 " ON drives BEGIN INSERT INTO writes(what) VALUES('" + column + "'); END");
        }
    }
    void TearDown() override
    {
        // The sheet is built on the coordinator, so it goes before the base class takes its own
        // things down.
        view.reset();
        LetteredDrives::TearDown();
    }

    // Kept out of SetUp so that a test can first put the catalog into the state the coordinator is
    // to start from.
    void startState()
    {
        state = &start();
        // Counts every drivesChanged signal, including those not caused by a save, so tests set
        // reloads back to 0 just before the step they measure.
        QObject::connect(state, &AppState::drivesChanged, [this] { ++reloads; });
    }
    // The sheet over the drive's record as the coordinator holds it now.
    DriveSettingsView& open()
    {
        // The drive must be in the coordinator's list, as the optional is dereferenced unchecked.
        // The callback only counts, so the sheet outlives its dismissal and a test can go on using
        // it.
        view = std::make_unique<DriveSettingsView>(*state, *state->drive(id('P')), [this] { ++dismissed; });
        view->show();
        return *view;
    }
    // Reads the catalog itself rather than the coordinator's copy, so it shows what was really
    // stored. Without the drive it returns a default record.
    Drive storedDrive() const
    {
        for (const Drive& d : m_db->drives()) {
            if (d.id == id('P'))
                return d;
        }
        return {};
    }
    // The row writes in order, separated by spaces.
    std::string writesMade()
    {
        std::string list;
        m_db->sync([&] {
            m_db->connection().query("SELECT what FROM writes ORDER BY n", {}, [&](const Row& row) {
                if (!list.empty())
                    list.push_back(' ');
                list.append(row.text(0));
            });
        });
        return list;
    }
    void clearWrites() { exec("DELETE FROM writes"); }
    // Saves run as a task on the coordinator's board; they have ended when that task is no longer
    // running.
    bool savesEnded() const { return !state->tasks().isRunning(TaskKind::driveSettings, 0); }
    void waitForSaves() { ASSERT_TRUE(waitUntil([&] { return savesEnded(); })); }

    // Chooses a row of a picker with the keyboard, as a person would.
    static void choose(QComboBox* picker, int index)
    {
        // Home goes to row 0 and each Down moves one row on, so index 3 takes Home and three
        // Downs. The check at the end catches a row that is missing or was skipped.
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(picker, Qt::Key_Down);
        ASSERT_EQ(picker->currentIndex(), index);
    }
    static void chooseType(DriveSettingsView& v, int index)
    {
        // The segment at index 1 is the SSD one, which the tests below rely on.
        QTest::mouseClick(v.typePicker()->findChildren<GlassSegment*>().at(index), Qt::LeftButton);
    }
    // The row of the group "G" in the sheet's group picker.
    static int groupRow(DriveSettingsView& v) { return v.groupPicker()->findText(QStringLiteral("\u2068G\u2069")); }
    // The picker's rows are one ahead of the manufacturers' values: value 0 is at row 1.
    static int manufacturerRow(Manufacturer m) { return int(m.value()) + 1; }
    static Date at(QDate day, QTime time)
    {
        // Built in the system's time zone, as the sheet deals in local days.
        return Date{double(QDateTime(day, time, QTimeZone::systemTimeZone()).toSecsSinceEpoch())};
    }
    // Today by the fixture's clock, not by the machine's.
    QDate today() const { return PurchaseDateField::localDay(m_clock.current); }

    int64_t g = 0;
    AppState* state = nullptr;
    std::unique_ptr<DriveSettingsView> view;
    int dismissed = 0;
    int reloads = 0;
};

TEST_F(DriveSettingsViewTest, SaveWritesWhatTheSheetChangedInItsOrderAndReloads)
{
    // The icon expected for a Western Digital hard disk, the maker that the cases below choose.
    const IconStyle seagateHddDefault = MountedVolume::defaultIcon(Manufacturer::westernDigital, DriveKind::hdd);
    // One round of open, edit and save, with the columns it must write, in order, and a check of
    // the stored record.
    struct Case {
        const char* name;
        std::function<void()> before; // on the catalog, before the sheet opens
        std::function<void(DriveSettingsView&)> edit;
        std::string writes;
        std::function<void(const Drive&)> check;
        // Set where the purchase date changes: the save must then leave one call pending on the
        // scheduler, and none otherwise.
        bool ageCheck = false;
    };
    // Used with two times. A day set in the sheet is stored as its midnight, while a stored 14:30
    // must survive a save that leaves the date alone, so such a save must not write purchased_at
    // at all.
    const QDate day(2026, 3, 14);
    const std::vector<Case> cases = {
        {"unchanged", nullptr, [](DriveSettingsView&) {}, "label color group_id",
         [](const Drive& d) { EXPECT_EQ(d.label, ""); }},
        {"spaces and tabs trimmed", nullptr, [](DriveSettingsView& v) { v.nameField()->setText(QStringLiteral(" a\t")); },
         "label color group_id", [](const Drive& d) { EXPECT_EQ(d.label, "a"); }},
        {"space separators trimmed, line break kept", nullptr,
         [](DriveSettingsView& v) { v.nameField()->setText(QStringLiteral("\u00A0a\n")); }, "label color group_id",
         [](const Drive& d) { EXPECT_EQ(d.label, "a\n"); }},
        {"spaces only stored empty", [this] { m_db->updateDrive(id('P'), "Films", "", DriveKind::hdd); },
         [](DriveSettingsView& v) {
             // Emptying the field makes the header fall back to the volume's name P, not to the
             // stored label Films. The spaces are then put back, so that the save has something to
             // trim.
             v.nameField()->setText(QStringLiteral("   "));
             v.nameField()->setText(QString());
             EXPECT_EQ(v.title()->text(), QStringLiteral("\u2068P\u2069"));
             v.nameField()->setText(QStringLiteral("   "));
         },
         "label color group_id", [](const Drive& d) { EXPECT_EQ(d.label, ""); }},
        {"note as typed, kind, colour and group", nullptr,
         [this](DriveSettingsView& v) {
             // The note keeps its leading spaces and its line break, unlike the label, which is
             // trimmed.
             v.noteField()->setPlainText(QStringLiteral("  Shelf B\n"));
             chooseType(v, 1);
             QTest::mouseClick(v.colorPicker()->button(QStringLiteral("rose")), Qt::LeftButton);
             choose(v.groupPicker(), groupRow(v));
         },
         "label color group_id",
         [this](const Drive& d) {
             EXPECT_EQ(d.note, "  Shelf B\n");
             EXPECT_EQ(d.kind, DriveKind::ssd);
             EXPECT_EQ(d.color, "rose");
             EXPECT_EQ(d.groupId, g);
         }},
        {"manufacturer alone gives the kind's default icon", nullptr,
         [](DriveSettingsView& v) { choose(v.manufacturerPicker(), manufacturerRow(Manufacturer::westernDigital)); },
         "label manufacturer color group_id",
         [&](const Drive& d) {
             EXPECT_EQ(d.manufacturer, Manufacturer::westernDigital);
             // No icon_manual write is expected here: the icon follows from the new maker and the
             // kind, and is not recorded as a choice by hand.
             EXPECT_EQ(d.iconStyle, seagateHddDefault);
         }},
        {"manufacturer alone keeps an icon chosen by hand",
         [this] { m_db->setIconStyle(id('P'), IconStyle::rugged); },
         [](DriveSettingsView& v) { choose(v.manufacturerPicker(), manufacturerRow(Manufacturer::westernDigital)); },
         "label manufacturer color group_id", [](const Drive& d) { EXPECT_EQ(d.iconStyle, IconStyle::rugged); }},
        {"manufacturer and icon keep the chosen icon", nullptr,
         [](DriveSettingsView& v) {
             choose(v.manufacturerPicker(), manufacturerRow(Manufacturer::samsung));
             // Icon rows match the style values directly, without the offset of one that the
             // manufacturer rows have.
             choose(v.iconPicker(), int(IconStyle(IconStyle::t9).value()));
         },
         "label manufacturer icon_manual color group_id",
         [this](const Drive& d) {
             EXPECT_EQ(d.iconStyle, IconStyle::t9);
             // The icon was picked by hand, so it is marked as manual, and a later change of maker
             // leaves it alone, as the case above shows.
             EXPECT_EQ(stored("SELECT icon_manual FROM drives"), 1);
         }},
        {"a typed day is stored as its start", nullptr,
         [&](DriveSettingsView& v) {
             QTest::mouseClick(v.purchaseDate()->setButton(), Qt::LeftButton);
             v.purchaseDate()->dayField()->setDate(day);
         },
         "label color group_id purchased_at",
         [&](const Drive& d) { EXPECT_EQ(d.purchasedAt, at(day, QTime(0, 0))); }, true},
        {"date removed", [&] { m_db->setPurchaseDate(id('P'), at(day, QTime(14, 30))); },
         [](DriveSettingsView& v) { QTest::mouseClick(v.purchaseDate()->removeButton(), Qt::LeftButton); },
         "label color group_id purchased_at", [](const Drive& d) { EXPECT_EQ(d.purchasedAt, std::nullopt); }, true},
        {"a stored 14:30 left alone", [&] { m_db->setPurchaseDate(id('P'), at(day, QTime(14, 30))); },
         [](DriveSettingsView&) {}, "label color group_id",
         [&](const Drive& d) { EXPECT_EQ(d.purchasedAt, at(day, QTime(14, 30))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh catalog, but the framework runs SetUp once per test. So the
        // database, the letters given out, the counters and the scheduler's calls are reset here,
        // and SetUp is then run again by hand, for the first case too.
        startOver();
        m_ids.clear();
        m_groupLetters.clear();
        reloads = 0;
        dismissed = 0;
        m_scheduler.calls.clear();
        SetUp();
        if (c.before)
            c.before();
        // The preparation fires the triggers as well, so its entries are dropped before the sheet
        // opens.
        clearWrites();
        startState();
        DriveSettingsView& v = open();
        c.edit(v);
        // Changes signalled by the start or the edits do not count; only the save's own reload is
        // measured.
        reloads = 0;
        QTest::mouseClick(v.saveButton(), Qt::LeftButton);
        // Checked before the wait: the sheet closes without waiting for the catalog.
        EXPECT_EQ(dismissed, 1);
        waitForSaves();
        EXPECT_EQ(writesMade(), c.writes);
        c.check(storedDrive());
        // One reload for the whole save, not one for each column written.
        EXPECT_EQ(reloads, 1);
        // After that reload the coordinator holds the same record as the catalog.
        EXPECT_EQ(state->drive(id('P')), storedDrive());
        EXPECT_EQ(m_scheduler.pending(500), c.ageCheck ? 1 : 0);
        // The sheet must be gone before the next case replaces the coordinator it is built on.
        view.reset();
    }
}

TEST_F(DriveSettingsViewTest, TheFormShowsTheCopiedRecordWithoutWritingAndNeverFollowsLaterOnes)
{
    m_db->updateDrive(id('P'), "Films", "Shelf", DriveKind::hdd);
    m_db->setColor(id('P'), "rose");
    group("P", 'G');
    // The lines above wrote to the drive's row themselves; from here on the log must stay empty
    // until the end.
    clearWrites();
    startState();
    DriveSettingsView& v = open();
    EXPECT_EQ(v.nameField()->text(), QStringLiteral("Films"));
    EXPECT_EQ(v.noteField()->toPlainText(), QStringLiteral("Shelf"));
    EXPECT_EQ(v.groupPicker()->currentText(), QStringLiteral("\u2068G\u2069"));
    EXPECT_EQ(v.colorPicker()->selection(), QStringLiteral("rose"));
    EXPECT_EQ(v.typePicker()->selection(), QStringLiteral("hdd"));
    EXPECT_EQ(v.iconPicker()->count(), 28);
    EXPECT_EQ(v.title()->text(), QStringLiteral("\u2068Films\u2069"));
    EXPECT_EQ(v.purchaseDate()->date(), std::nullopt);
    EXPECT_TRUE(v.purchaseDate()->setButton()->isVisibleTo(&v));

    // A later record (renamed elsewhere) changes nothing in the open form.
    m_db->updateDrive(id('P'), "Renamed", "", DriveKind::ssd);
    // The coordinator now holds the new label and kind, so a form that followed it would show
    // "Renamed" and SSD.
    state->reloadDrives();
    // Drops the test's own rename from the log, so that the last check sees only what the sheet
    // wrote.
    clearWrites();
    EXPECT_EQ(v.nameField()->text(), QStringLiteral("Films"));
    EXPECT_EQ(v.typePicker()->selection(), QStringLiteral("hdd"));

    // The header follows the edits as they are made.
    v.nameField()->setText(QStringLiteral("Photos"));
    chooseType(v, 1);
    EXPECT_EQ(v.title()->text(), QStringLiteral("\u2068Photos\u2069"));
    // The subtitle is built from the form's current choices, not from the stored kind, which has
    // not been saved.
    EXPECT_TRUE(v.subtitle()->text().contains(QStringLiteral("SSD"))) << v.subtitle()->text().toStdString();
    choose(v.iconPicker(), int(IconStyle(IconStyle::sd).value()));
    EXPECT_TRUE(v.subtitle()->text().contains(QStringLiteral("SD"))) << v.subtitle()->text().toStdString();

    // Opening and editing wrote nothing; Cancel writes nothing either.
    QTest::mouseClick(v.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(writesMade(), "");
}

TEST_F(DriveSettingsViewTest, SetDateThenCancelStoresNothing)
{
    startState();
    DriveSettingsView& v = open();
    QTest::mouseClick(v.purchaseDate()->setButton(), Qt::LeftButton);
    // Pressing the button fills in the start of today at once, but only in the form; the catalog
    // stays without a date.
    EXPECT_EQ(v.purchaseDate()->date(), PurchaseDateField::startOfDay(today()));
    EXPECT_TRUE(v.purchaseDate()->calendarShown());
    EXPECT_TRUE(v.purchaseDate()->dayField()->isVisibleTo(&v));
    EXPECT_EQ(v.purchaseDate()->calendar()->maximumDate(), today());
    QTest::mouseClick(v.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    // Were a save started by mistake, it would have ended by now and its writes would show below.
    EXPECT_TRUE(waitUntil([&] { return savesEnded(); }));
    EXPECT_EQ(writesMade(), "");
    EXPECT_EQ(storedDrive().purchasedAt, std::nullopt);
}

TEST_F(DriveSettingsViewTest, TheDayFieldRefusesDaysAfterToday)
{
    m_db->setPurchaseDate(id('P'), at(QDate(2026, 3, 14), QTime(14, 30)));
    startState();
    DriveSettingsView& v = open();
    QDateEdit* field = v.purchaseDate()->dayField();
    EXPECT_EQ(field->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(field->date(), QDate(2026, 3, 14));
    EXPECT_EQ(field->maximumDate(), today());
    // A date edit bounds what it is given to its range, so tomorrow comes out as today.
    field->setDate(today().addDays(1));
    EXPECT_EQ(field->date(), today());
    // Typed: the year after this one is refused as well.
    field->setFocus();
    field->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(field, QString::number(today().year() + 1));
    // The test asks only that the date is not past today, as the year left behind by a refused
    // digit is not fixed.
    EXPECT_LE(field->date(), today());
    // The field's value is checked as well as its widget, since that value is what a save would
    // store.
    EXPECT_LE(*v.purchaseDate()->date(), PurchaseDateField::startOfDay(today()));
    // The calendar toggles from its button.
    QTest::mouseClick(v.purchaseDate()->calendarButton(), Qt::LeftButton);
    EXPECT_TRUE(v.purchaseDate()->calendarShown());
    QTest::mouseClick(v.purchaseDate()->calendarButton(), Qt::LeftButton);
    EXPECT_FALSE(v.purchaseDate()->calendarShown());
}

TEST_F(DriveSettingsViewTest, TheDriveFactsLeaveOutAnEmptyModelAndShowADashBeforeAScan)
{
    // P gets a model and a scan time, while Q is added without either, so the two sheets show both
    // forms of the facts.
    exec("UPDATE drives SET model='Expansion', last_scan_at=1700000000 WHERE id=" + std::to_string(id('P')));
    addDrives("Q");
    startState();
    DriveSettingsView& v = open();
    EXPECT_EQ(v.factValue(QStringLiteral("Model"))->text(), QStringLiteral("\u2068Expansion\u2069"));
    // The text for a real scan depends on the time and its format, so only the dash is ruled out.
    EXPECT_NE(v.factValue(QStringLiteral("Last scan"))->text(), QStringLiteral("—"));
    EXPECT_EQ(v.factValue(QStringLiteral("Volume name"))->text(), QStringLiteral("\u2068P\u2069"));
    EXPECT_EQ(v.factValue(QStringLiteral("Format"))->text(), QStringLiteral("\u2068ext4\u2069"));
    // The ID can be selected with the mouse, so a person can copy it.
    EXPECT_TRUE(v.factValue(QStringLiteral("Volume ID"))->textInteractionFlags() & Qt::TextSelectableByMouse);

    DriveSettingsView other(*state, *state->drive(id('Q')), [] {});
    // Null means the sheet has no Model row at all, rather than a row with an empty value.
    EXPECT_EQ(other.factValue(QStringLiteral("Model")), nullptr);
    EXPECT_EQ(other.factValue(QStringLiteral("Last scan"))->text(), QStringLiteral("—"));
}

TEST_F(DriveSettingsViewTest, ReturnSavesFromTheNameAndAddsALineInTheNote)
{
    startState();
    DriveSettingsView& v = open();
    v.noteField()->setFocus();
    QTest::keyClicks(v.noteField(), QStringLiteral("a"));
    QTest::keyClick(v.noteField(), Qt::Key_Return);
    QTest::keyClicks(v.noteField(), QStringLiteral("b"));
    // Return in the note went into the text and did not reach the sheet's save.
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(v.noteField()->toPlainText(), QStringLiteral("a\nb"));
    v.nameField()->setFocus();
    QTest::keyClick(v.nameField(), Qt::Key_Return);
    EXPECT_EQ(dismissed, 1);
    waitForSaves();
    EXPECT_EQ(storedDrive().note, "a\nb");
}

TEST_F(DriveSettingsViewTest, TheNoteGrowsFromTwoLinesToFourThenScrolls)
{
    startState();
    DriveSettingsView& v = open();
    NoteField* note = v.noteField();
    const int line = note->fontMetrics().lineSpacing();
    // The empty note already has the height of two lines, so "a\nb" must not change it.
    const int empty = note->height();
    note->setPlainText(QStringLiteral("a\nb"));
    EXPECT_EQ(note->height(), empty);
    note->setPlainText(QStringLiteral("a\nb\nc\nd"));
    // Four lines are two more than the smallest height; the seven lines set next must stay at this
    // height and scroll.
    EXPECT_EQ(note->height(), empty + 2 * line);
    note->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
    EXPECT_EQ(note->height(), empty + 2 * line);
    EXPECT_EQ(note->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(DriveSettingsViewTest, TheHeaderIconFollowsTheDrivesConnection)
{
    startState();
    DriveSettingsView& v = open();
    EXPECT_FALSE(v.icon()->accessibleName().endsWith(QStringLiteral("connected")));
    // The watcher reports the drive as mounted while the sheet is open. The test waits, as the
    // icon need not change within this call.
    m_watcher.onMount(volume("P", "P"), false);
    EXPECT_TRUE(waitUntil([&] { return v.icon()->accessibleName().endsWith(QStringLiteral("connected")); }));
}

TEST_F(DriveSettingsViewTest, AFailingManufacturerWriteKeepsTheEarlierWritesAndStopsTheRest)
{
    // A stored date is needed so that its removal, which comes after the failing write, would show
    // if it were carried out.
    m_db->setPurchaseDate(id('P'), at(QDate(2026, 3, 14), QTime(0, 0)));
    // Makes any update of the manufacturer column fail with the error text "refused", as the
    // message at the end shows.
    refuse("UPDATE OF manufacturer ON drives");
    startState();
    DriveSettingsView& v = open();
    // Every part of the form is changed, so that each write before and after the manufacturer
    // leaves a trace or is seen to be missing.
    v.nameField()->setText(QStringLiteral("Films"));
    v.noteField()->setPlainText(QStringLiteral("box"));
    chooseType(v, 1);
    choose(v.manufacturerPicker(), manufacturerRow(Manufacturer::samsung));
    QTest::mouseClick(v.colorPicker()->button(QStringLiteral("rose")), Qt::LeftButton);
    choose(v.groupPicker(), groupRow(v));
    QTest::mouseClick(v.purchaseDate()->removeButton(), Qt::LeftButton);
    reloads = 0;
    QTest::mouseClick(v.saveButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    waitForSaves();
    // Label, note and kind are written before the manufacturer and stay. Colour, group and date
    // come after it and keep their old values: there is no rollback, and the save does not go on
    // past the failure.
    const Drive d = storedDrive();
    EXPECT_EQ(d.label, "Films");
    EXPECT_EQ(d.note, "box");
    EXPECT_EQ(d.kind, DriveKind::ssd);
    EXPECT_EQ(d.color, std::nullopt);
    EXPECT_EQ(d.groupId, std::nullopt);
    EXPECT_NE(d.purchasedAt, std::nullopt);
    // A failed save ends without the reload and without the age check, even though some of its
    // writes are stored.
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(m_scheduler.pending(500), 0);
    EXPECT_EQ(state->errorMessage(), QStringLiteral("Database error: refused"));
}

TEST_F(DriveSettingsViewTest, ASecondSaveWritesAfterTheFirst)
{
    startState();
    // Both sheets copy the record before either saves, so the second knows nothing of the first
    // one's label.
    DriveSettingsView first(*state, *state->drive(id('P')), [] {});
    DriveSettingsView second(*state, *state->drive(id('P')), [] {});
    first.nameField()->setText(QStringLiteral("one"));
    second.nameField()->setText(QStringLiteral("two"));
    choose(second.manufacturerPicker(), manufacturerRow(Manufacturer::samsung));
    clearWrites();
    // The second save is asked for without waiting, while the first may still be running.
    first.save();
    second.save();
    waitForSaves();
    // The first save's three writes come before the second's four, with none mixed in between. The
    // second also writes the label, so "two" is what remains.
    EXPECT_EQ(writesMade(), "label color group_id label manufacturer color group_id");
    EXPECT_EQ(storedDrive().label, "two");
    EXPECT_EQ(state->drive(id('P'))->label, "two");
}

// A label longer than the sheet is wide shortens with "…" at its end, inside the header's padding.
TEST_F(DriveSettingsViewTest, ALongLabelShortensInTheHeader)
{
    const std::string label = "The drive with the longest label on the shelf, box three, top row, left";
    m_db->updateDrive(id('P'), label, "", DriveKind::hdd);
    startState();
    DriveSettingsView& v = open();
    // The header can only be shortened once the layout has given it a width.
    QCoreApplication::processEvents();
    ShortenedLabel& title = *v.title();
    // text() keeps the whole label; only shownText() is cut. The comparison below drops the last
    // character of the isolated prefix, its closing mark, because in the shown text the label goes
    // on at that place.
    EXPECT_EQ(title.text(), isolatedName(label));
    EXPECT_TRUE(title.shortened());
    // Cut at its end (the name's isolating marks kept around it).
    EXPECT_TRUE(title.shownText().startsWith(isolatedName(std::string("The drive with"))
                                                 .chopped(1)));
    EXPECT_TRUE(title.shownText().contains(QStringLiteral("…")));
    EXPECT_FALSE(title.shownText().contains(QStringLiteral("top row, left")));
    // Drawn so: a plain label of the shortened text at the title's place looks the same.
    QLabel drawn(title.shownText());
    // Text format, font, palette and size are made the same as the title's, so any difference
    // between the two images comes from the text drawn.
    drawn.setTextFormat(Qt::PlainText);
    drawn.setFont(title.font());
    drawn.setPalette(title.palette());
    drawn.setFixedSize(title.size());
    EXPECT_EQ(title.grab().toImage().convertToFormat(QImage::Format_RGB32),
              drawn.grab().toImage().convertToFormat(QImage::Format_RGB32));
    const QRect placed(title.mapTo(&v, QPoint(0, 0)), title.size());
    // QRect::right() is the last column inside the rectangle, one less than x plus width, hence
    // the extra 1 beside the padding of 20.
    EXPECT_LE(placed.right(), DriveSettingsView::sheetWidth - 20 - 1);
    // The title must not run under the icon on its left either.
    EXPECT_GE(placed.left(), v.icon()->mapTo(&v, QPoint(v.icon()->width(), 0)).x());

    // Typing a short one shows it whole.
    v.nameField()->setText(QStringLiteral("Films"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(title.shortened());
}

// Both destructive questions of the settings order their buttons as every alert does: "Cancel"
// first, the destructive answer last, at the trailing edge.
TEST_F(DriveSettingsViewTest, TheRemovalQuestionPutsCancelFirst)
{
    startState();
    DriveSettingsView& v = open();
    QTest::mouseClick(v.removeButton(), Qt::LeftButton);
    // The alert is a child of the sheet and is found by its object name.
    auto* alert = v.findChild<AlertDialog*>(QStringLiteral("removeDriveAlert"));
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->buttonCount(), 2);
    EXPECT_EQ(alert->button(0)->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(alert->cancelIndex(), 0);
    // Cancel is also the default, so neither Return nor Escape removes the drive.
    EXPECT_EQ(alert->defaultIndex(), 0);
    EXPECT_EQ(alert->button(1)->text(), QStringLiteral("Remove"));
    // The indices alone do not show where the buttons are, so their places are compared too.
    EXPECT_LT(alert->button(0)->x(), alert->button(1)->x());
    alert->reject();
}

TEST_F(DriveSettingsViewTest, RemovalNamesTheStoredLabelAndOnlyRemoveRemoves)
{
    m_db->updateDrive(id('P'), "Films", "", DriveKind::hdd);
    startState();
    DriveSettingsView& v = open();
    // This edit is never saved; the question must name the drive by its stored label, Films.
    v.nameField()->setText(QStringLiteral("Edited"));
    // Presses Remove in the sheet and returns the alert it opens, or null with a failure noted;
    // callers check for null before they use it.
    const auto openAlert = [&] {
        QTest::mouseClick(v.removeButton(), Qt::LeftButton);
        auto* alert = v.findChild<AlertDialog*>(QStringLiteral("removeDriveAlert"));
        EXPECT_NE(alert, nullptr);
        return alert;
    };
    AlertDialog* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->message(), QStringLiteral("Remove “\u2068Films\u2069” from the archive?"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Its offline index is deleted from Cairnkeeper. Nothing on the drive itself is touched."));
    EXPECT_EQ(alert->button(alert->defaultIndex())->text(), QStringLiteral("Cancel"));
    // Return answers Cancel: nothing is removed and the sheet stays.
    QPointer<AlertDialog> first(alert);
    QTest::keyClick(alert, Qt::Key_Return);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->buttonIndex(), alert->defaultIndex());
    // Deferred deletions are delivered here explicitly, as no event loop runs to do it. The closed
    // alert must delete itself; if it stayed, the next search by name could find it instead of the
    // new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(dismissed, 0);
    // The answer Cancel leaves both the sheet open and the drive in the coordinator's list.
    EXPECT_TRUE(state->drive(id('P')).has_value());

    alert = openAlert();
    ASSERT_NE(alert, nullptr);
    // The button is found by its text, so this test does not depend on the order of the buttons.
    for (int i = 0; i < alert->buttonCount(); ++i) {
        if (alert->button(i)->text() == QStringLiteral("Remove"))
            QTest::mouseClick(alert->button(i), Qt::LeftButton);
    }
    EXPECT_EQ(dismissed, 1);
    // The drive leaves the coordinator's list at once, while its row in the catalog may go later,
    // so only the catalog is waited for.
    EXPECT_FALSE(state->drive(id('P')).has_value());
    EXPECT_TRUE(waitUntil([&] { return m_db->drives().empty(); }));
}

} // namespace
