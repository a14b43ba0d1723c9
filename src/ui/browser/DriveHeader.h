#pragma once

#include "catalog/Drive.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/kit/TurnUpdate.h"

#include <QWidget>

class AppState;
class BlockedSpaceNote;
class DriveActions;
class DriveBackButton;
class DriveNoteLine;
class QAbstractButton;
class QLabel;

// The band at the top of a drive's browser: the icon as the way back to all drives, the drive's
// name, what it is and how full, the counts and time of its last scan, the blocked-space warning,
// its note and its row of actions. It takes each new record of the drive from the browser and
// follows the coordinator (connection, scans, thumbnail jobs) and the "exactScanDate" setting,
// changing texts and flags in place. The blocked-space line always keeps its room, so the header
// is as tall with blocked space as without.
class DriveHeader : public QWidget {
    Q_OBJECT
public:
    DriveHeader(AppState& state, const Drive& drive, QWidget* parent = nullptr);

    void setDrive(const Drive& drive);
    const Drive& drive() const { return m_drive; }

    // The last scan's time as the line shows it: "HH:mm dd.MM.yyyy" when exact, else relative.
    QString scanTimeText() const;

    static constexpr const char* exactScanDateKey = "exactScanDate";

    DriveBackButton* backButton() const { return m_back; }
    // The drive's name, shortened in its middle where the band is too narrow for it.
    ShortenedLabel* nameLabel() const { return m_name; }
    QLabel* descriptionLabel() const { return m_description; }
    // The counts before the last-scan button, or "Not scanned yet".
    QLabel* countsLabel() const { return m_counts; }
    QAbstractButton* lastScanButton() const { return m_lastScan; }
    BlockedSpaceNote* blockedNote() const { return m_blocked; }
    // Present while the drive has a note.
    DriveNoteLine* noteLine() const { return m_note; }
    DriveActions* actions() const { return m_actions; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void showScanTime();
    void followTicker();
    void recolour();
    void goBack();

    AppState& m_state;
    Drive m_drive;
    TurnUpdate m_turn;
    bool m_holdsTicker = false;
    DriveBackButton* m_back;
    ShortenedLabel* m_name;
    QLabel* m_description;
    QLabel* m_counts;
    QAbstractButton* m_lastScan;
    BlockedSpaceNote* m_blocked;
    DriveNoteLine* m_note;
    DriveActions* m_actions;
};
