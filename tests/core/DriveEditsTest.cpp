/*
 * Tests the edits made to a single drive: colour, icon, manufacturer and note. Each test acts
 * through the coordinator on the one drive that SetUp() stores, then reads the result back from
 * the coordinator's list, or from the table where the list does not show it. Notes go through an
 * editor state of their own: beginNote() opens it, setNoteDraft() changes the text and saveNote()
 * writes it. Refused writes are provoked in the database, to show which state survives a failure.
 */
#include "LetteredDrives.h"

#include "volumes/MountedVolume.h"

#include <QSignalSpy>

namespace {

class DriveEditsTest : public LetteredDrives {
protected:
    void SetUp() override
    {
        // Stored before start(), so the coordinator already lists the drive when a test begins.
        m_driveId = m_db->addDrive(volume("V", "Photos"), Manufacturer::seagate, std::nullopt);
        start();
    }
    // Reads the coordinator's list, not the table, so a write shows here only after a reload. The
    // drive must still be listed, as the result is dereferenced unchecked.
    Drive current() const { return *m_state->drive(m_driveId); }
    int64_t kindManual() { return stored("SELECT kind_manual FROM drives WHERE id=" + std::to_string(m_driveId)); }
    int64_t m_driveId = 0;
};

TEST_F(DriveEditsTest, EachSetterWritesItsValueAndReloads)
{
    AppState& state = *m_state;
    // The copy handed in is only used for its id.
    Drive stale = current();
    // A marker that must not reach the catalog: the empty note checked at the end shows that the
    // setters did not write the whole copy back.
    stale.note = "stale";

    state.setColor(stale, std::string("orange"));
    EXPECT_EQ(current().color, "orange");
    state.setColor(stale, std::nullopt);
    EXPECT_EQ(current().color, std::nullopt);

    state.setIconStyle(stale, IconStyle::sd);
    EXPECT_EQ(current().iconStyle, IconStyle::sd);
    // An icon chosen by hand no longer follows the brand.
    state.setManufacturer(stale, Manufacturer::samsung);
    EXPECT_EQ(current().manufacturer, Manufacturer::samsung);
    EXPECT_EQ(current().iconStyle, IconStyle::sd);
    EXPECT_EQ(current().note, "");
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(DriveEditsTest, UnknownManufacturerIsStoredAsNoneAndTheIconFollows)
{
    // The icon must start out as the brand's own; only such an icon follows a change of
    // manufacturer.
    ASSERT_EQ(current().iconStyle, IconStyle::seagate);
    m_state->setManufacturer(current(), std::nullopt);
    EXPECT_EQ(current().manufacturer, std::nullopt);
    EXPECT_EQ(current().iconStyle, MountedVolume::defaultIcon(std::nullopt, DriveKind::hdd));
}

// Setting an equal value is not skipped: the second call still causes one reload.
TEST_F(DriveEditsTest, TheSameColourIsWrittenAgainAndReloaded)
{
    m_state->setColor(current(), std::string("teal"));
    QSignalSpy reloads(m_state.get(), &AppState::drivesChanged);
    m_state->setColor(current(), std::string("teal"));
    EXPECT_EQ(reloads.count(), 1);
}

TEST_F(DriveEditsTest, ARefusedEditIsReportedAndNothingReloaded)
{
    const Drive before = current();
    const std::function<void()> edits[] = {
        [&] { m_state->setColor(before, std::string("red")); },
        [&] { m_state->setIconStyle(before, IconStyle::sd); },
        [&] { m_state->setManufacturer(before, Manufacturer::lacie); },
    };
    refuse("UPDATE ON drives");
    QSignalSpy reloads(m_state.get(), &AppState::drivesChanged);
    for (const auto& edit : edits) {
        // Cleared each time, so that an edit cannot pass on the message left by the one before it.
        m_state->setErrorMessage(std::nullopt);
        edit();
        EXPECT_EQ(m_state->errorMessage(), QStringLiteral("Database error: refused"));
    }
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(current(), before);
}

// The draft is read inside the signal handler, so it must be set before noteDriveChanged is
// emitted; a later assignment would leave the captured text empty.
TEST_F(DriveEditsTest, TheNoteEditorOpensWithItsTextInPlace)
{
    m_db->updateDrive(m_driveId, "", "Bought in Lyon", DriveKind::hdd);
    m_state->reloadDrives();
    QString draftWhenOpened;
    QObject::connect(m_state.get(), &AppState::noteDriveChanged, [&] { draftWhenOpened = m_state->noteDraft(); });
    m_state->beginNote(current());
    EXPECT_EQ(draftWhenOpened, QStringLiteral("Bought in Lyon"));
    EXPECT_EQ(m_state->noteDrive(), current());
}

// Whitespace, line breaks included, goes from both ends but stays inside the text, and a note of
// whitespace alone becomes empty.
TEST_F(DriveEditsTest, ASavedNoteIsTrimmed)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"\n\n  Offsite copy \n\t\n", "Offsite copy"},
        {"  \n ", ""},
        {"line one\nline two", "line one\nline two"},
    };
    for (const auto& c : cases) {
        m_state->beginNote(current());
        m_state->setNoteDraft(QString::fromUtf8(c.typed));
        m_state->saveNote();
        EXPECT_EQ(current().note, c.stored);
        EXPECT_EQ(m_state->noteDrive(), std::nullopt);
    }
    // Saving a note passes no kind choice on: the kind still counts as detected.
    EXPECT_EQ(kindManual(), 0);
}

TEST_F(DriveEditsTest, ANoteKeepsTheLabelAndKindChangedWhileItWasEdited)
{
    m_state->beginNote(current());
    m_state->setNoteDraft(QStringLiteral("Tapes"));
    // The drive settings change the label and kind meanwhile.
    m_db->updateDrive(m_driveId, "Shelf 3", "", DriveKind::ssd);
    m_state->reloadDrives();
    // The stored kind went from the detected hdd to ssd, which marks it as set by hand.
    ASSERT_EQ(kindManual(), 1);
    // The drive held by the editor predates the new label and kind, so the save has to take both
    // from the current list.
    m_state->saveNote();
    EXPECT_EQ(current().label, "Shelf 3");
    EXPECT_EQ(current().kind, DriveKind::ssd);
    EXPECT_EQ(current().note, "Tapes");
    EXPECT_EQ(kindManual(), 1);
}

TEST_F(DriveEditsTest, ANoteForARemovedDriveWritesNothingAndStaysOpen)
{
    const int64_t other = m_db->addDrive(volume("W", "Other"), std::nullopt, std::nullopt);
    m_state->reloadDrives();
    m_state->beginNote(*m_state->drive(other));
    m_state->setNoteDraft(QStringLiteral("Gone"));
    m_db->deleteDrive(other);
    m_state->reloadDrives();
    countWrites();
    // Counts each updated row of drives, whichever column changes, so even a write of equal values
    // would show.
    exec("CREATE TRIGGER note_written AFTER UPDATE ON drives BEGIN INSERT INTO writes VALUES('drive'); END");
    m_state->saveNote();
    EXPECT_EQ(writes("drive"), 0);
    ASSERT_TRUE(m_state->noteDrive());
    EXPECT_EQ(m_state->noteDrive()->id, other);
    EXPECT_EQ(m_state->errorMessage(), std::nullopt);

    // Without an open editor there is nothing to save.
    m_state->setNoteDrive(std::nullopt);
    m_state->saveNote();
    EXPECT_EQ(writes("drive"), 0);
}

// Unlike a note for a removed drive, a refused one closes the editor; the typed text survives only
// in the draft.
TEST_F(DriveEditsTest, ARefusedNoteIsReportedAndTheEditorClosesWithTheDraftKept)
{
    m_state->beginNote(current());
    m_state->setNoteDraft(QStringLiteral("Keep me"));
    refuse("UPDATE ON drives");
    QSignalSpy reloads(m_state.get(), &AppState::drivesChanged);
    m_state->saveNote();
    EXPECT_EQ(m_state->errorMessage(), QStringLiteral("Database error: refused"));
    EXPECT_EQ(m_state->noteDrive(), std::nullopt);
    EXPECT_EQ(m_state->noteDraft(), QStringLiteral("Keep me"));
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(current().note, "");
}

} // namespace
