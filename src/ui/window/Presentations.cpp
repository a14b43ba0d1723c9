/*
 * Turns fields of AppState into dialogs over the host and writes the outcome back. Change signals
 * arrive in fieldChanged(), which opens, refreshes or rejects a dialog; open() builds one and
 * connects its end to closed(), which runs the action, clears the field, drops the dialog and
 * looks for the next. m_openKind is the lock of this cycle: it is set before the dialog is built
 * and reset after it is let go, so a change in between cannot open a second one. Typed text goes
 * to the state at once, so the save calls take none.
 */
#include "ui/window/Presentations.h"

#include "catalog/IsolatedName.h"
#include "core/AppState.h"
#include "ui/kit/AlertDialog.h"
#include "ui/window/NoteField.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// An editor's field as the alert's accessory, taking the focus the alert gives it.
QWidget* accessoryOf(QWidget* field)
{
    // Has no parent until the alert takes it. The layout makes the field its child, so deleting
    // the accessory deletes the field too.
    auto* accessory = new QWidget;
    auto* layout = new QVBoxLayout(accessory);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    accessory->setFocusProxy(field);
    return accessory;
}

// Priority when several fields are set: with errorMessage and noteDrive both set, the error alert
// opens and the note editor waits. A kind left out of this list would never be opened.
constexpr Presentations::Kind order[] = {
    Presentations::Kind::settingsSheet, Presentations::Kind::errorAlert,  Presentations::Kind::groupEditor,
    Presentations::Kind::noteEditor,    Presentations::Kind::deleteGroup,
};

} // namespace

Presentations::Presentations(AppState& state, QWidget* host, DriveSettingsFactory settingsContent)
        : QObject(host), m_state(state), m_host(host), m_settingsContent(std::move(settingsContent))
{
    connect(&state, &AppState::settingsDriveChanged, this, [this] { fieldChanged(Kind::settingsSheet); });
    connect(&state, &AppState::errorMessageChanged, this, [this] { fieldChanged(Kind::errorAlert); });
    connect(&state, &AppState::groupEditorShownChanged, this, [this] { fieldChanged(Kind::groupEditor); });
    connect(&state, &AppState::noteDriveChanged, this, [this] { fieldChanged(Kind::noteEditor); });
    connect(&state, &AppState::groupToDeleteChanged, this, [this] { fieldChanged(Kind::deleteGroup); });
    // Typing comes back here as a change of the state. The comparison leaves the field alone then,
    // as setText would move the cursor to the end and drop the undo history.
    connect(&state, &AppState::groupEditorNameChanged, this, [this] {
        if (m_nameField && m_nameField->text() != m_state.groupEditorName()) {
            const QSignalBlocker quiet(m_nameField);
            m_nameField->setText(m_state.groupEditorName());
        }
    });
    connect(&state, &AppState::noteDraftChanged, this, [this] {
        if (m_noteField && m_noteField->toPlainText() != m_state.noteDraft()) {
            // setPlainText emits textChanged, which would write the draft back to the state it
            // just came from; the blocker stops that.
            const QSignalBlocker quiet(m_noteField);
            m_noteField->setPlainText(m_state.noteDraft());
        }
    });
    // A field set before this object existed may send no further change signal, so it is looked
    // for here.
    openNext();
}

Presentations::~Presentations()
{
    if (m_dialog) {
        // Going with the window: its field stays as it is.
        m_dialog->disconnect(this);
        delete m_dialog;
    }
}

AlertDialog* Presentations::openAlert() const
{
    // The cast gives null both for the sheet and for no dialog, which lets fieldChanged() tell an
    // alert from the sheet.
    return qobject_cast<AlertDialog*>(m_dialog.data());
}

bool Presentations::isSet(Kind kind) const
{
    switch (kind) {
    case Kind::settingsSheet:
        return m_state.settingsDrive().has_value();
    case Kind::errorAlert:
        return m_state.errorMessage().has_value();
    case Kind::groupEditor:
        return m_state.groupEditorShown();
    case Kind::noteEditor:
        return m_state.noteDrive().has_value();
    case Kind::deleteGroup:
        return m_state.groupToDelete().has_value();
    }
    return false;
}

void Presentations::fieldChanged(Kind kind)
{
    if (m_openKind != kind) {
        // Another one is open: this one waits for it to close.
        openNext();
        return;
    }
    // The action and clearField() may change the field while closed() is at work; acting on that
    // would reject a dialog already on its way out.
    if (m_closing)
        return;
    if (isSet(kind)) {
        refresh();
        return;
    }
    // Set before reject(), since closed() reads it when the dialog ends and then leaves out the
    // action.
    m_closedByField = true;
    if (AlertDialog* alert = openAlert())
        alert->reject();
    else if (m_dialog)
        m_dialog->reject();
}

void Presentations::openNext()
{
    // Also reached for changes made while another dialog is open; closed() calls again once
    // m_openKind is empty.
    if (m_openKind)
        return;
    for (const Kind kind : order) {
        if (isSet(kind)) {
            open(kind);
            return;
        }
    }
}

void Presentations::open(Kind kind)
{
    // refresh() reads both m_openKind and m_dialog, so they must be set before it is called below.
    m_openKind = kind;
    m_closedByField = false;
    // Stays -1 unless makeAlert() adds an action button. closed() also demands an index of at
    // least 0, so the sheet's closed(-1) does not match the -1 kept here.
    m_actionIndex = -1;
    if (kind == Kind::settingsSheet) {
        m_dialog = makeSheet();
        connect(m_dialog, &QDialog::finished, this, [this] { closed(-1); });
    } else {
        AlertDialog* alert = makeAlert(kind);
        m_dialog = alert;
        connect(alert, &AlertDialog::closed, this, &Presentations::closed);
    }
    // Texts and the sheet's form go in before the dialog is shown, so it does not appear empty.
    refresh();
    m_dialog->open();
}

AlertDialog* Presentations::makeAlert(Kind kind)
{
    auto* alert = new AlertDialog(m_host);
    switch (kind) {
    case Kind::errorAlert:
        alert->setObjectName(QStringLiteral("errorAlert"));
        alert->setMessage(tr("Cairnkeeper"));
        // One button is both default and cancel. m_actionIndex stays -1, so pressing it only
        // clears the message.
        alert->addButton(tr("OK"), AlertDialog::defaultAction | AlertDialog::cancel);
        break;
    case Kind::groupEditor: {
        alert->setObjectName(QStringLiteral("groupEditor"));
        // The same editor renames a group when it is given one.
        const bool renaming = m_state.groupEditorTarget().has_value();
        alert->setMessage(renaming ? tr("Rename Group") : tr("New Group"));
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("groupName"));
        field->setPlaceholderText(tr("Group or project name"));
        field->setAccessibleName(tr("Group or project name"));
        field->setText(m_state.groupEditorName());
        // textEdited fires for typing only, so setText calls made by code do not echo into the
        // state.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.setGroupEditorName(text); });
        alert->setAccessory(accessoryOf(field));
        m_nameField = field;
        alert->addButton(tr("Cancel"), AlertDialog::cancel);
        m_actionIndex = alert->addButton(renaming ? tr("Rename") : tr("Create"), AlertDialog::defaultAction);
        break;
    }
    case Kind::noteEditor: {
        alert->setObjectName(QStringLiteral("noteEditor"));
        alert->setInformativeText(tr("Shown under the drive's name when it's open."));
        auto* field = new NoteField;
        field->setPlaceholderText(tr("Note"));
        field->setAccessibleName(tr("Note"));
        // Filled before the connection is made, because textChanged also fires for text set by
        // code.
        field->setPlainText(m_state.noteDraft());
        connect(field, &QPlainTextEdit::textChanged, this,
                [this, field] { m_state.setNoteDraft(field->toPlainText()); });
        alert->setAccessory(accessoryOf(field));
        m_noteField = field;
        alert->addButton(tr("Cancel"), AlertDialog::cancel);
        m_actionIndex = alert->addButton(tr("Save"), AlertDialog::defaultAction);
        break;
    }
    case Kind::deleteGroup:
        alert->setObjectName(QStringLiteral("deleteGroupConfirmation"));
        alert->setInformativeText(tr("The drives stay in the archive and become ungrouped."));
        // Return never deletes: the default is to keep the group.
        alert->addButton(tr("Cancel"), AlertDialog::cancel | AlertDialog::defaultAction);
        m_actionIndex = alert->addButton(tr("Delete Group"), AlertDialog::destructive);
        break;
    // open() sends this kind to makeSheet(), so it does not get here.
    case Kind::settingsSheet:
        break;
    }
    return alert;
}

QDialog* Presentations::makeSheet()
{
    auto* sheet = new QDialog(m_host);
    sheet->setObjectName(QStringLiteral("driveSettingsSheet"));
    sheet->setWindowTitle(QStringLiteral("Cairnkeeper"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // Holds the sheet at the size its content asks for, so it follows when fillSheet() swaps the
    // form.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return sheet;
}

void Presentations::fillSheet()
{
    // refresh() is called only after isSet() has found the field set, so the optional has a value
    // here.
    const Drive& drive = *m_state.settingsDrive();
    // A new record of the same drive keeps the form and what is typed into it.
    if (m_sheetContent && m_sheetDriveId == drive.id)
        return;
    // Another drive gets a new form. Deleting the old one also takes it out of the sheet's layout;
    // on the first filling the pointer is null and nothing happens.
    delete m_sheetContent;
    m_sheetDriveId = drive.id;
    // The callback holds a guarded pointer to the sheet: called after the sheet is gone, it does
    // nothing.
    QPointer<QDialog> sheet = m_dialog;
    m_sheetContent = m_settingsContent(drive, [sheet] {
        if (sheet)
            sheet->accept();
    });
    m_dialog->layout()->addWidget(m_sheetContent);
}

void Presentations::refresh()
{
    switch (*m_openKind) {
    case Kind::settingsSheet:
        fillSheet();
        break;
    case Kind::errorAlert:
        // Shown as it is: the message is no key for a translation.
        openAlert()->setInformativeText(*m_state.errorMessage());
        break;
    case Kind::groupEditor:
        break;
    case Kind::noteEditor:
        // The copy taken when editing began names the drive, not its record as it is now.
        openAlert()->setMessage(
            tr("Note for %1").arg(quotedName(m_state.noteDrive()->displayName())));
        break;
    case Kind::deleteGroup:
        openAlert()->setMessage(
            tr("Delete group %1?").arg(quotedName(m_state.groupToDelete()->name)));
        break;
    }
}

void Presentations::closed(int buttonIndex)
{
    // A nested call while the first is still at work, or one with nothing open, is ignored, so the
    // action cannot run twice.
    if (m_closing || !m_openKind)
        return;
    const Kind kind = *m_openKind;
    m_closing = true;
    // The action finds its field still set; what it reports waits until this one is gone.
    if (!m_closedByField && buttonIndex >= 0 && buttonIndex == m_actionIndex)
        runAction(kind, buttonIndex);
    // Still under m_closing, so the change signal this causes is not taken for a closing from
    // outside.
    clearField(kind);
    m_closing = false;

    // The dialog may be the sender of this very call: it goes once its signal has returned.
    m_dialog->deleteLater();
    m_dialog = nullptr;
    // deleteLater() leaves the old form alive for now. With the pointer kept, a sheet opened next
    // for the same drive would pass the check in fillSheet() and stay empty.
    m_sheetContent = nullptr;
    // Must come before openNext(). If the action has set errorMessage, for example, fieldChanged()
    // found m_openKind taken, and the error alert opens only now.
    m_openKind.reset();
    openNext();
}

void Presentations::runAction(Kind kind, int)
{
    switch (kind) {
    case Kind::groupEditor:
        m_state.saveGroupEditor();
        break;
    case Kind::noteEditor:
        m_state.saveNote();
        break;
    case Kind::deleteGroup:
        if (const std::optional<DriveGroup>& group = m_state.groupToDelete())
            m_state.deleteGroup(group->id);
        break;
    case Kind::settingsSheet:
    case Kind::errorAlert:
        break;
    }
}

void Presentations::clearField(Kind kind)
{
    // The action or a change from outside may have emptied the field already; then there is
    // nothing to set.
    if (!isSet(kind))
        return;
    switch (kind) {
    case Kind::settingsSheet:
        m_state.setSettingsDrive(std::nullopt);
        break;
    case Kind::errorAlert:
        m_state.setErrorMessage(std::nullopt);
        break;
    case Kind::groupEditor:
        m_state.setGroupEditorShown(false);
        break;
    case Kind::noteEditor:
        m_state.setNoteDrive(std::nullopt);
        break;
    case Kind::deleteGroup:
        m_state.setGroupToDelete(std::nullopt);
        break;
    }
}
