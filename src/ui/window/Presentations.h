#pragma once

#include "ui/window/DetailViews.h"

#include <QDialog>

#include <QObject>
#include <QPointer>

#include <optional>

class AlertDialog;
class AppState;
class QLineEdit;
class NoteField;
class QWidget;

// The main window's alerts and its sheet, each shown while its field of the coordinator is set:
// the drive settings sheet (settingsDrive), the error alert (errorMessage), the group editor
// (groupEditorShown), the note editor (noteDrive) and the delete-group confirmation
// (groupToDelete). One is open at a time; with several fields set the first of that order opens,
// and a waiting one opens when the open one closes, if its field is still set. However one
// closes, its field is cleared, after the action of the button pressed has run. All are window
// modal over the host and opened without a nested event loop.
class Presentations : public QObject {
    Q_OBJECT
public:
    enum class Kind { settingsSheet, errorAlert, groupEditor, noteEditor, deleteGroup };

    Presentations(AppState& state, QWidget* host, DriveSettingsFactory settingsContent);
    ~Presentations() override;

    std::optional<Kind> openKind() const { return m_openKind; }
    // The open alert or sheet, if any.
    QDialog* openDialog() const { return m_dialog; }
    // The open alert; none while the sheet (or nothing) is open.
    AlertDialog* openAlert() const;
    // The open sheet's content.
    QWidget* sheetContent() const { return m_sheetContent; }

    void setDriveSettingsFactory(DriveSettingsFactory factory) { m_settingsContent = std::move(factory); }

private:
    bool isSet(Kind kind) const;
    void fieldChanged(Kind kind);
    // Opens the first presentation whose field is set, when none is open.
    void openNext();
    void open(Kind kind);
    AlertDialog* makeAlert(Kind kind);
    QDialog* makeSheet();
    void fillSheet();
    // The open one's field changed but is still set: its texts follow.
    void refresh();
    void closed(int buttonIndex);
    void runAction(Kind kind, int buttonIndex);
    void clearField(Kind kind);

    AppState& m_state;
    QWidget* m_host;
    DriveSettingsFactory m_settingsContent;
    QPointer<QDialog> m_dialog;
    std::optional<Kind> m_openKind;
    // The action button of the open alert (Create, Save, Delete Group); -1 for none.
    int m_actionIndex = -1;
    QPointer<QLineEdit> m_nameField;
    QPointer<NoteField> m_noteField;
    QPointer<QWidget> m_sheetContent;
    int64_t m_sheetDriveId = 0;
    // The open one is closing: changes of its field now are its own doing.
    bool m_closing = false;
    // Closed because its field was cleared from outside: no button's action runs.
    bool m_closedByField = false;
};
