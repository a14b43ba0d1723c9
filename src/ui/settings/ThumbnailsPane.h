#pragma once

#include "thumbnails/ThumbnailLibrary.h"
#include "ui/settings/ThumbnailUsage.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class AlertDialog;
class AppState;
class GlassTextPicker;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RefusedFolderNote;
class SettingsBox;
class SettingsRow;
class SettingsSwitch;
class SettingsToggle;

// The Thumbnails pane: whether and how thumbnails are made, where their stores lie and how much
// room they may take, the room they take, per-drive switches and deleting them. Controls write
// their setting when a person changes it; showing the pane starts and stops nothing. The space
// figures are measured away from the GUI thread, since the folder may lie on a sleeping drive;
// so is the chosen folder checked (until then the Location row shows the folder as chosen).
class ThumbnailsPane : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailsPane(AppState& state, QWidget* parent = nullptr);

    // Measures a folder on a worker; tests hand in their own.
    using Measure = std::function<ThumbnailUsage::Figures(const std::string& folder)>;
    void setMeasure(Measure measure) { m_measure = std::move(measure); }

    // Asks for a folder and answers with the one confirmed (a cancelled chooser answers nothing).
    using FolderAnswer = std::function<void(const QString& folder)>;
    using FolderChooser = std::function<void(QWidget* parent, const QString& current, FolderAnswer answer)>;
    // The chooser "Choose Folder…" uses: a window-modal folder dialog unless tests replace it.
    static FolderChooser& folderChooser();
    static void openFolderDialog(QWidget* parent, const QString& current, FolderAnswer answer);

    // The figures in effect; 0 and none until the first measure came back.
    int64_t used() const { return m_figures.used; }
    // The folder in use as the last measure found it (the chosen one may be refused); none
    // until a measure of the folder now chosen came back.
    const std::optional<ThumbnailLibrary::Placement>& placement() const { return m_placement; }
    const std::map<std::string, int64_t>& perDrive() const { return m_figures.perDrive; }
    // Measures again: one measure runs at a time, and at most one more waits for it.
    void refresh();

    SettingsToggle* enabledToggle() const { return m_enabled; }
    SettingsRow* sizeRow() const { return m_sizeRow; }
    GlassTextPicker* sizePicker() const { return m_size; }
    SettingsToggle* photosToggle() const { return m_photos; }
    SettingsToggle* rawToggle() const { return m_raw; }
    SettingsToggle* videosToggle() const { return m_videos; }
    SettingsRow* locationRow() const { return m_locationRow; }
    QPushButton* changeButton() const { return m_change; }
    QAction* chooseFolderAction() const { return m_chooseFolder; }
    QAction* showInFileManagerAction() const { return m_showFolder; }
    QAction* useDefaultAction() const { return m_useDefault; }
    QComboBox* limitPicker() const { return m_limit; }
    ThumbnailUsageBar* usageBar() const { return m_bar; }
    QLabel* usageLabel() const { return m_usageText; }
    RefusedFolderNote* refusedFolderNote() const { return m_refusedNote; }
    // None while no drive was scanned.
    SettingsBox* drivesBox() const { return m_drivesBox; }
    struct DriveRow {
        SettingsRow* row = nullptr;
        QToolButton* trash = nullptr;
        SettingsSwitch* toggle = nullptr;
    };
    // The row of a drive; an empty one when it has none.
    DriveRow driveRow(int64_t driveId) const;
    QPushButton* deleteAllButton() const { return m_deleteAll; }
    // The confirmation of "Delete All Thumbnails…" while it is open.
    AlertDialog* confirmation() const;

    static constexpr double limitChoices[] = {5, 10, 20, 50, 100, 250};

signals:
    // New figures were applied.
    void usageChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void tint();
    void restartThumbnails();
    void showSize();
    void showLocation();
    void showLimit();
    void showUsage();
    void followDrives();
    void showDriveRows();
    // What a measure found: where the stores lie and what they take.
    struct Measured {
        ThumbnailLibrary::Placement placement;
        ThumbnailUsage::Figures figures;
    };
    void startMeasure();
    void applyFigures(uint64_t generation, Measured measured);
    // The folder the Location row shows: the one in use when known, else the one chosen.
    std::string shownFolder() const;
    void chooseFolder();
    void showFolder();
    void confirmDeleteAll();

    AppState& m_state;
    Measure m_measure;
    ThumbnailUsage::Figures m_figures;
    std::optional<ThumbnailLibrary::Placement> m_placement;
    // Each measure's number: only the newest asked for applies.
    uint64_t m_generation = 0;
    bool m_measuring = false;
    bool m_measureWaiting = false;
    // The pane's own key on the task board, so panes never silence each other's measures.
    int64_t m_taskKey;

    SettingsToggle* m_enabled;
    GlassTextPicker* m_size;
    SettingsRow* m_sizeRow;
    SettingsToggle* m_photos;
    SettingsToggle* m_raw;
    SettingsToggle* m_videos;
    QPushButton* m_change;
    QAction* m_chooseFolder;
    QAction* m_showFolder;
    QAction* m_useDefault;
    SettingsRow* m_locationRow;
    QComboBox* m_limit;
    ThumbnailUsageBar* m_bar;
    QLabel* m_usageText;
    RefusedFolderNote* m_refusedNote;
    QVBoxLayout* m_column;
    SettingsBox* m_drivesBox = nullptr;
    std::vector<int64_t> m_driveOrder;
    std::map<int64_t, DriveRow> m_driveRows;
    QPushButton* m_deleteAll;
    QPointer<AlertDialog> m_confirmation;
};
