/*
 * Runs the window's dialogs against a real app state and database: a test sets a field of
 * AppState, checks which kind of presentation is open, then works the dialog with simulated keys
 * and clicks. The state fields and the dialog are tied both ways, so the tests check that setting
 * a field opens a dialog, that closing the dialog clears the field, and that clearing the field
 * closes the dialog. At most one presentation is open at a time, and others wait their turn.
 * Results are read back from the database or the reloaded state, not from the dialog.
 */
#include "ui/window/Presentations.h"

#include "core/LetteredDrives.h"
#include "core/TaskBoard.h"
#include "ui/kit/AlertDialog.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/NoteField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = Presentations::Kind;

// Drives "P" and "Q" and the group "G" holding Q, under a shown main window.
class PresentationsTest : public LetteredDrives {
protected:
    void SetUp() override
    {
        addDrives("PQ");
        g = addGroup('G');
        group("Q", 'G');
        state = &start();
        window = std::make_unique<MainWindow>(state);
        window->show();
    }
    // The window was given the state's raw pointer, so it is destroyed before the base fixture
    // takes its own parts down.
    void TearDown() override
    {
        window.reset();
        LetteredDrives::TearDown();
    }

    Presentations& presentations() const { return window->contentView()->presentations(); }
    // Asked afresh on each call, because one test often goes through several alerts and a kept
    // pointer could outlive its dialog.
    AlertDialog* alert() const { return presentations().openAlert(); }
    std::optional<Kind> open() const { return presentations().openKind(); }
    // Matches the exact button text. With no alert open the loop does not run, so a missing alert
    // and a missing button both record a test failure and give null.
    QPushButton* buttonNamed(const QString& title) const
    {
        for (int i = 0; alert() && i < alert()->buttonCount(); ++i) {
            if (alert()->button(i)->text() == title)
                return alert()->button(i);
        }
        ADD_FAILURE() << "no button " << title.toStdString();
        return nullptr;
    }
    void click(const QString& title) const { QTest::mouseClick(buttonNamed(title), Qt::LeftButton); }
    // QTest delivers a key to exactly the widget it is given, so the alert's focused widget is
    // chosen to mimic real typing. The alert itself gets the key when nothing in it has the focus.
    void key(Qt::Key key) const { QTest::keyClick(alert()->focusWidget() ? alert()->focusWidget() : alert(), key); }
    // Returns a copy taken from the state, so a change written straight to the database shows here
    // only after reloadDrives(). The letter must name an existing drive.
    Drive drive(char letter) const { return *state->drive(id(letter)); }
    // Asks the database rather than the state, so it tells what was really stored.
    bool groupExists(const std::string& name) const
    {
        for (const DriveGroup& group : m_db->groups()) {
            if (group.name == name)
                return true;
        }
        return false;
    }

    int64_t g = 0;
    // Not owned here: it points at what start() returned.
    AppState* state = nullptr;
    std::unique_ptr<MainWindow> window;
};

TEST_F(PresentationsTest, TheErrorAlertShowsWhileSetAnEmptyMessageTooAndAnyCloseClearsIt)
{
    // The alert has a single button, so Return and Escape must both act as its dismissal.
    for (const Qt::Key close : {Qt::Key_Return, Qt::Key_Escape}) {
        // A null string still counts as a message: only nullopt means that there is no error.
        state->setErrorMessage(QString());
        ASSERT_EQ(open(), Kind::errorAlert);
        EXPECT_TRUE(alert()->isVisible());
        EXPECT_EQ(alert()->message(), QStringLiteral("Cairnkeeper"));
        EXPECT_EQ(alert()->informativeText(), QString());
        ASSERT_EQ(alert()->buttonCount(), 1);
        EXPECT_EQ(alert()->button(0)->text(), QStringLiteral("OK"));
        key(close);
        EXPECT_EQ(state->errorMessage(), std::nullopt);
        EXPECT_EQ(open(), std::nullopt);
    }
    // The same text again opens it again.
    state->setErrorMessage(QStringLiteral("Database error: refused"));
    click(QStringLiteral("OK"));
    // OK has put the field back to nullopt, so the equal text is again a change from unset to set.
    state->setErrorMessage(QStringLiteral("Database error: refused"));
    ASSERT_EQ(open(), Kind::errorAlert);
    EXPECT_EQ(alert()->informativeText(), QStringLiteral("Database error: refused"));
}

TEST_F(PresentationsTest, TheGroupEditorCreatesTheGroupForItsDrivesOnReturn)
{
    state->startGroupEditor({id('P')});
    ASSERT_EQ(open(), Kind::groupEditor);
    EXPECT_EQ(alert()->message(), QStringLiteral("New Group"));
    auto* field = alert()->findChild<QLineEdit*>(QStringLiteral("groupName"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Group or project name"));
    // The field has the focus from the start, so a name can be typed without a click.
    EXPECT_EQ(alert()->focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("Trav"));
    // Every edit is written, not only the last.
    EXPECT_EQ(state->groupEditorName(), QStringLiteral("Trav"));
    QTest::keyClicks(field, QStringLiteral("el"));
    EXPECT_EQ(state->groupEditorName(), QStringLiteral("Travel"));
    EXPECT_TRUE(buttonNamed(QStringLiteral("Create"))->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(open(), std::nullopt);
    EXPECT_FALSE(state->groupEditorShown());
    ASSERT_TRUE(groupExists("Travel"));
    // One local vector supplies both ends of the search and keeps the element that the iterator
    // points to alive.
    const std::vector<DriveGroup> groups = m_db->groups();
    const auto travel =
        std::find_if(groups.begin(), groups.end(), [](const DriveGroup& g) { return g.name == "Travel"; });
    EXPECT_EQ(drive('P').groupId, travel->id);
    // Q was not among the drives handed to the editor, so it stays in its old group.
    EXPECT_EQ(drive('Q').groupId, g);
}

TEST_F(PresentationsTest, TheGroupEditorGivenAGroupIsTitledForRenamingIt)
{
    // The target and the name come before the shown flag, so both are in place when the editor is
    // asked to open.
    state->setGroupEditorTarget(g);
    state->setGroupEditorName(QStringLiteral("G"));
    state->setGroupEditorShown(true);
    ASSERT_EQ(open(), Kind::groupEditor);
    EXPECT_EQ(alert()->message(), QStringLiteral("Rename Group"));
    auto* field = alert()->findChild<QLineEdit*>(QStringLiteral("groupName"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("G"));
    // Moves the cursor to the end without selecting, so the typed letters are appended: "G" and
    // "ear" give "Gear".
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("ear"));
    click(QStringLiteral("Rename"));
    EXPECT_EQ(open(), std::nullopt);
    EXPECT_TRUE(groupExists("Gear"));
    // Still one group: the existing record was renamed and none was added.
    EXPECT_EQ(m_db->groups().size(), 1u);

    // Opened for a new group afterwards, it is titled for that again.
    state->startGroupEditor({id('P')});
    // startGroupEditor() must drop the target left from the rename, or the editor would open for
    // renaming once more.
    ASSERT_EQ(open(), Kind::groupEditor);
    EXPECT_EQ(alert()->message(), QStringLiteral("New Group"));
    EXPECT_NE(buttonNamed(QStringLiteral("Create")), nullptr);
}

TEST_F(PresentationsTest, TheGroupEditorCancelledOrGivenOnlySpacesCreatesNothing)
{
    struct Case {
        const char* typed;
        const char* button; // none: Escape
    };
    // The third case presses Create on a name of three spaces: the editor closes as if cancelled,
    // with no group and no error message.
    for (const Case& c : {Case{"Travel", "Cancel"}, Case{"Travel", nullptr}, Case{"   ", "Create"}}) {
        SCOPED_TRACE(c.typed);
        state->startGroupEditor({id('P')});
        ASSERT_EQ(open(), Kind::groupEditor);
        QTest::keyClicks(alert()->findChild<QLineEdit*>(QStringLiteral("groupName")), QString::fromLatin1(c.typed));
        if (c.button)
            click(QString::fromLatin1(c.button));
        else
            key(Qt::Key_Escape);
        EXPECT_EQ(open(), std::nullopt);
        EXPECT_FALSE(state->groupEditorShown());
        // The one group is G from SetUp.
        EXPECT_EQ(m_db->groups().size(), 1u);
        EXPECT_EQ(state->errorMessage(), std::nullopt);
    }
}

TEST_F(PresentationsTest, TheNoteEditorSavesTheTrimmedNoteOfTheDriveItNames)
{
    // This writes past the state, so the reload has to follow before drive('P') can return the new
    // label and note.
    m_db->updateDrive(id('P'), "Photos 2021", "old note", DriveKind::ssd);
    state->reloadDrives();
    state->beginNote(drive('P'));
    ASSERT_EQ(open(), Kind::noteEditor);
    // The two escapes are Unicode's first strong isolate and its closing mark. They keep a name in
    // a right-to-left script from reordering the text and quotes around it.
    EXPECT_EQ(alert()->message(), QStringLiteral("Note for “\u2068Photos 2021\u2069”"));
    EXPECT_EQ(alert()->informativeText(), QStringLiteral("Shown under the drive's name when it's open."));
    auto* field = alert()->findChild<NoteField*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("old note"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Note"));

    // The title is the copy's: a rename meanwhile does not change it.
    m_db->updateDrive(id('P'), "Renamed", "old note", DriveKind::ssd);
    state->reloadDrives();
    EXPECT_EQ(alert()->message(), QStringLiteral("Note for “\u2068Photos 2021\u2069”"));

    field->clear();
    QTest::keyClicks(field, QStringLiteral("  in the blue case  "));
    // The draft keeps the spaces as typed; trimming happens only on saving.
    EXPECT_EQ(state->noteDraft(), QStringLiteral("  in the blue case  "));
    // Return saves; it never breaks the line.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(open(), std::nullopt);
    EXPECT_EQ(state->noteDrive(), std::nullopt);
    EXPECT_EQ(drive('P').note, "in the blue case");
    // Saving must leave the label alone. Writing back the copy that the editor was opened with
    // would turn "Renamed" into "Photos 2021" again.
    EXPECT_EQ(drive('P').label, "Renamed");
}

TEST_F(PresentationsTest, TheNoteFieldGrowsWithItsTextUpToSixLines)
{
    state->beginNote(drive('P'));
    auto* field = alert()->findChild<NoteField*>();
    ASSERT_NE(field, nullptr);
    const int oneLine = field->height();
    QTest::keyClicks(field, QString(60, QLatin1Char('w')));
    EXPECT_GT(field->height(), oneLine);
    // Growing again after this height shows that the first 60 letters had not yet reached the
    // limit.
    const int someLines = field->height();
    QTest::keyClicks(field, QString(2000, QLatin1Char('w')));
    EXPECT_GT(field->height(), someLines);
    // The limit is maxLines lines of text, with up to 20 pixels allowed for what surrounds them.
    EXPECT_LE(field->height(), NoteField::maxLines * field->fontMetrics().lineSpacing() + 20);
    // 60 and 2000 letters: the draft holds the whole text, however little of it the field has room
    // for.
    EXPECT_EQ(state->noteDraft().size(), 2060);
}

TEST_F(PresentationsTest, CancellingTheNoteEditorKeepsTheNote)
{
    m_db->updateDrive(id('P'), "", "kept", DriveKind::ssd);
    state->reloadDrives();
    // Both rounds start from the same stored note, so the second also relies on the first having
    // saved nothing.
    for (const bool escape : {false, true}) {
        state->beginNote(drive('P'));
        QTest::keyClicks(alert()->findChild<NoteField*>(), QStringLiteral(" more"));
        if (escape)
            key(Qt::Key_Escape);
        else
            click(QStringLiteral("Cancel"));
        EXPECT_EQ(open(), std::nullopt);
        EXPECT_EQ(state->noteDrive(), std::nullopt);
        EXPECT_EQ(drive('P').note, "kept");
    }
}

TEST_F(PresentationsTest, ReturnNeverDeletesAGroupAndDeleteGroupDeletesTheOneAsked)
{
    state->setGroupToDelete(state->groups().front());
    ASSERT_EQ(open(), Kind::deleteGroup);
    EXPECT_EQ(alert()->message(), QStringLiteral("Delete group “\u2068G\u2069”?"));
    EXPECT_EQ(alert()->informativeText(), QStringLiteral("The drives stay in the archive and become ungrouped."));
    for (const Qt::Key cancel : {Qt::Key_Return, Qt::Key_Escape}) {
        // The first round uses the alert opened above. Return has closed it by the second round,
        // so it is opened again for Escape.
        if (!open())
            state->setGroupToDelete(state->groups().front());
        key(cancel);
        EXPECT_EQ(open(), std::nullopt);
        EXPECT_EQ(state->groupToDelete(), std::nullopt);
        EXPECT_TRUE(groupExists("G"));
    }

    state->setGroupToDelete(state->groups().front());
    click(QStringLiteral("Delete Group"));
    EXPECT_EQ(state->groupToDelete(), std::nullopt);
    EXPECT_FALSE(groupExists("G"));
    EXPECT_EQ(shownGroups(), "--");
}

TEST_F(PresentationsTest, AFieldClearedFromOutsideClosesItsPresentationWithoutItsAction)
{
    state->setGroupToDelete(state->groups().front());
    // A guarded pointer, since closing may delete the dialog. The check below accepts either a
    // hidden dialog or one already gone.
    QPointer<QDialog> dialog = presentations().openDialog();
    state->setGroupToDelete(std::nullopt);
    EXPECT_EQ(open(), std::nullopt);
    EXPECT_FALSE(dialog && dialog->isVisible());
    // Closing from outside counts as a cancel, never as a confirmation.
    EXPECT_TRUE(groupExists("G"));
}

TEST_F(PresentationsTest, AWaitingPresentationOpensOnceTheOpenOneClosed)
{
    state->startGroupEditor({});
    state->setErrorMessage(QStringLiteral("Scanning P failed"));
    // The error is already set but must not replace or cover the open editor.
    EXPECT_EQ(open(), Kind::groupEditor);
    click(QStringLiteral("Cancel"));
    ASSERT_EQ(open(), Kind::errorAlert);
    EXPECT_EQ(alert()->informativeText(), QStringLiteral("Scanning P failed"));
    click(QStringLiteral("OK"));

    // Set together, the first in the table's order opens first; one cleared meanwhile never opens.
    state->setGroupToDelete(state->groups().front());
    state->setSettingsDrive(drive('Q'));
    ASSERT_EQ(open(), Kind::deleteGroup);
    click(QStringLiteral("Cancel"));
    ASSERT_EQ(open(), Kind::settingsSheet);
    state->beginNote(drive('P'));
    // The note was asked for and withdrawn while the settings sheet was open, so closing the sheet
    // must find nothing left to show.
    state->setNoteDrive(std::nullopt);
    presentations().openDialog()->reject();
    EXPECT_EQ(open(), std::nullopt);
    EXPECT_EQ(state->settingsDrive(), std::nullopt);
}

TEST_F(PresentationsTest, AFailingCreateOrSaveShowsTheErrorAfterTheEditorClosed)
{
    // Makes the database reject new groups, so that Create fails. The trigger behind it is dropped
    // by name further down, before the next statement is refused.
    refuse("INSERT ON drive_groups");
    state->startGroupEditor({id('P')});
    QTest::keyClicks(alert()->findChild<QLineEdit*>(QStringLiteral("groupName")), QStringLiteral("Travel"));
    QPointer<QDialog> editor = presentations().openDialog();
    click(QStringLiteral("Create"));
    // A failed create still ends the editor, which frees the place for the error alert.
    EXPECT_FALSE(state->groupEditorShown());
    EXPECT_FALSE(editor && editor->isVisible());
    ASSERT_EQ(open(), Kind::errorAlert);
    EXPECT_EQ(alert()->informativeText(), QStringLiteral("Database error: refused"));
    click(QStringLiteral("OK"));

    exec("DROP TRIGGER refuse");
    refuse("UPDATE ON drives");
    state->beginNote(drive('P'));
    editor = presentations().openDialog();
    QTest::keyClicks(alert()->findChild<NoteField*>(), QStringLiteral("lost"));
    click(QStringLiteral("Save"));
    EXPECT_EQ(state->noteDrive(), std::nullopt);
    EXPECT_FALSE(editor && editor->isVisible());
    ASSERT_EQ(open(), Kind::errorAlert);
    EXPECT_EQ(alert()->informativeText(), QStringLiteral("Database error: refused"));
    // The editor went once its signal had returned, not inside it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A deferred delete runs only when its event is delivered, so the pointer turns null after the
    // explicit flush above and not at the click.
    EXPECT_TRUE(editor.isNull());
}

TEST_F(PresentationsTest, TheSettingsSheetFollowsItsDriveAndItsDismissClearsTheField)
{
    state->setSettingsDrive(drive('P'));
    ASSERT_EQ(open(), Kind::settingsSheet);
    QWidget* content = presentations().sheetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->findChild<QLabel*>(QStringLiteral("driveName"))->text(), QStringLiteral("\u2068P\u2069"));

    // Another drive replaces the content; a new record of the same drive keeps it.
    state->setSettingsDrive(drive('Q'));
    QPointer<QWidget> second = presentations().sheetContent();
    ASSERT_NE(second, nullptr);
    // The old content is only compared by address here, as it may already be deleted.
    EXPECT_NE(second.data(), content);
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("driveName"))->text(), QStringLiteral("\u2068Q\u2069"));
    Drive renamed = drive('Q');
    renamed.label = "Films";
    state->setSettingsDrive(renamed);
    // The record differs in its label but has the same id, so the sheet keeps its widget and
    // whatever was entered in it.
    EXPECT_EQ(presentations().sheetContent(), second.data());

    QTest::mouseClick(second->findChild<QAbstractButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    EXPECT_EQ(state->settingsDrive(), std::nullopt);
    EXPECT_EQ(open(), std::nullopt);

    // Escape dismisses it too; the form the factory gives is the sheet's content.
    int made = 0;
    // The factory's second argument is a callback that this form ignores, so the sheet has to
    // handle Escape without help from its content.
    window->contentView()->setDriveSettingsFactory([&](const Drive& d, std::function<void()>) {
        ++made;
        auto* form = new QLabel(QString::fromStdString(d.name));
        form->setObjectName(QStringLiteral("form"));
        return form;
    });
    state->setSettingsDrive(drive('P'));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(presentations().sheetContent()->objectName(), QStringLiteral("form"));
    QTest::keyClick(presentations().openDialog(), Qt::Key_Escape);
    EXPECT_EQ(state->settingsDrive(), std::nullopt);
}

TEST_F(PresentationsTest, TheDriveSettingsSheetSavesOnReturnInTheNameAndEscapeWritesNothing)
{
    state->setSettingsDrive(drive('P'));
    ASSERT_EQ(open(), Kind::settingsSheet);
    auto* name = presentations().sheetContent()->findChild<QLineEdit*>(QStringLiteral("nameField"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Kept out"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(state->settingsDrive(), std::nullopt);
    EXPECT_EQ(open(), std::nullopt);
    // Saving runs as a background task, so an unchanged label alone would not prove much: the
    // write might still be on its way. No running task shows that none was started.
    EXPECT_FALSE(state->tasks().isRunning(TaskKind::driveSettings, 0));
    EXPECT_EQ(m_db->drives().front().label, "");

    state->setSettingsDrive(drive('P'));
    // The sheet was opened anew, so the field is looked up again; the earlier pointer belonged to
    // the dismissed form.
    name = presentations().sheetContent()->findChild<QLineEdit*>(QStringLiteral("nameField"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Films"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(state->settingsDrive(), std::nullopt);
    // The sheet closes at once while the write goes on in the background, so the new label has to
    // be waited for.
    EXPECT_TRUE(waitUntil([&] { return drive('P').label == "Films"; }));
}

} // namespace
