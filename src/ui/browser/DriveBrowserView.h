#pragma once

#include "catalog/Drive.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class AppState;
class ArrowKeys;
class BrowserKeys;
class CommandScrollZoom;
class DetailTable;
class DriveBrowser;
class DriveColumnsView;
class DriveHeader;
class DriveStorageBar;
class GalleryView;
class QuickLook;
class PathBar;
class QLabel;
class QStackedLayout;
class ScanControls;
class ScanStatusBar;

// The offline browser of one drive's index, as the main window's detail view: the drive's header
// block, then the placeholder of a drive never scanned, or the layout the setting "driveLayout"
// names framed by the path bar, the task list and the status line. Ctrl and the wheel zoom it;
// Ctrl+[ goes back to the enclosing folder; hiding it closes the preview.
class DriveBrowserView : public QWidget {
    Q_OBJECT
public:
    // `quickLook`: the main window's preview, which Space opens and the selection steers; none:
    // nothing is previewed.
    DriveBrowserView(AppState& state, const Drive& drive, QuickLook* quickLook = nullptr, QWidget* parent = nullptr);
    ~DriveBrowserView() override;

    DriveBrowser& browser() const { return *m_browser; }
    // A new record of the drive; an equal one changes nothing.
    void setDrive(const Drive& drive);

    // The detail table, while the layout shows it.
    DetailTable* table() const { return m_table; }
    PathBar* pathBar() const { return m_pathBar; }
    ScanStatusBar* taskList() const { return m_tasks; }
    QWidget* placeholder() const { return m_placeholder; }
    ScanControls* scanControls() const { return m_scanControls; }
    QLabel* countsLabel() const { return m_counts; }
    QWidget* offlineLabel() const { return m_offline; }
    QLabel* placeholderDescription() const { return m_description; }
    CommandScrollZoom* zoom() const { return m_zoom; }
    // The keyboard hook behind the whole view, and what it does with the keys.
    ArrowKeys* keyHook() const { return m_keys; }
    BrowserKeys* keys() const { return m_keyHandler; }
    // Where the drive header, the storage bar, the column browser and the gallery go.
    QWidget* headerSlot() const { return m_headerSlot; }
    DriveHeader* header() const { return m_header; }
    QWidget* storageBarSlot() const { return m_storageSlot; }
    DriveStorageBar* storageBar() const { return m_storageBar; }
    QWidget* columnsSlot() const { return m_columnsSlot; }
    // The column browser, while the layout shows it; each showing starts it afresh.
    DriveColumnsView* columnsView() const { return m_columnsView; }
    QWidget* gallerySlot() const { return m_gallerySlot; }
    GalleryView* gallery() const { return m_gallery; }

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showLayout();
    // The shown layouts follow the zoom setting.
    void followZoom();
    void showFacts();
    void showCounts();
    QWidget* makePlaceholder();
    QWidget* makeBrowsePane();
    QLabel* glyphLabel(const QString& glyph, qreal size, QWidget* parent);
    void recolour();

    AppState& m_state;
    DriveBrowser* m_browser;
    QWidget* m_headerSlot;
    DriveHeader* m_header;
    QWidget* m_storageSlot;
    DriveStorageBar* m_storageBar;
    QStackedLayout* m_body;
    QWidget* m_placeholder = nullptr;
    QLabel* m_description = nullptr;
    ScanControls* m_scanControls = nullptr;
    QWidget* m_columnsSlot = nullptr;
    DriveColumnsView* m_columnsView = nullptr;
    QWidget* m_browsePane = nullptr;
    PathBar* m_pathBar = nullptr;
    QStackedLayout* m_content = nullptr;
    DetailTable* m_table = nullptr;
    QWidget* m_gallerySlot = nullptr;
    GalleryView* m_gallery = nullptr;
    ScanStatusBar* m_tasks = nullptr;
    QLabel* m_counts = nullptr;
    QWidget* m_offline = nullptr;
    CommandScrollZoom* m_zoom = nullptr;
    ArrowKeys* m_keys = nullptr;
    BrowserKeys* m_keyHandler = nullptr;
    // Texts and symbols in the secondary colour, coloured again when the appearance changes.
    std::vector<QLabel*> m_dimTexts;
    struct GlyphLabel {
        QLabel* label;
        QString glyph;
        qreal size;
    };
    std::vector<GlyphLabel> m_glyphs;
};
