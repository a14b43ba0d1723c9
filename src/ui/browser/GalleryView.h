#pragma once

#include "catalog/Entry.h"
#include "ui/browser/GalleryGeometry.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <unordered_map>

class AnimatedReal;
class AppState;
class DriveBrowser;
class GalleryPreview;

// The open folder as a grid of tiles: the stored thumbnail of each file, else its type's icon,
// with the name below. Tiles are placed and painted by arithmetic, none is a widget, so a folder
// of any size lays out at once. Only tiles on screen ask for their pictures; a tile keeps the one
// it has, and the pictures near the viewport are kept while the shared cache comes and goes.
// A click selects a tile, a double click enters a folder or previews a file. A click takes the
// keyboard focus; the keys themselves are the browser's: they move the selection, which the grid
// scrolls into view.
class GalleryView : public QAbstractScrollArea {
    Q_OBJECT
public:
    GalleryView(AppState& state, DriveBrowser& browser, QWidget* parent = nullptr);

    GalleryGeometry geometry() const;
    // The tile of an entry in viewport coordinates, if it is listed.
    std::optional<QRectF> tileRect(int64_t entryId) const;
    // The picture a tile holds.
    bool hasPicture(int64_t entryId) const { return m_pictures.contains(entryId); }
    QImage picture(int64_t entryId) const;
    // After a zoom step, pictures are drawn from their fit to the former size, scaled as they are
    // painted, until the zoom has rested this long; then each is fitted to its new box once.
    static constexpr int refitPauseMs = 150;
    bool drawsFormerFits() const { return m_formerFits; }
    // Requests made so far (each a tile on screen without picture).
    int requestsMade() const { return m_requestsMade; }
    // The entry whose preview is open.
    std::optional<int64_t> previewed() const;
    // The preview's popup window, and the preview in it.
    QWidget* previewPopup() const { return m_preview; }
    GalleryPreview* preview() const;
    // Shows the preview of a file (the gallery's double click).
    void showPreview(const Entry& entry);

    static QString tooltipText(const Entry& entry);
    static QFont nameFont();
    // The name in at most two lines to a width, cut in the middle when longer.
    static QStringList nameLines(const QString& name, qreal width);

signals:
    // An answer gave a tile its picture.
    void pictureArrived(int64_t entryId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void relayout();
    void folderChanged();
    void selectionChanged();
    void thumbsChanged();
    void requestVisible();
    void keepNearby();
    void setHovered(std::optional<int64_t> id);
    std::optional<std::size_t> indexAt(QPoint viewportPoint) const;
    qreal offset() const;
    void paintTile(QPainter& painter, const GalleryGeometry& grid, const Entry& entry, const QRectF& tile,
                   bool selected, qreal hover);
    void zoomed();
    // The picture fitted to the box in device pixels; while zooming, possibly its fit to another box.
    const QPixmap& fitted(int64_t entryId, const QSizeF& box);
    QSize fittedSize(const QImage& image, const QSizeF& box) const;
    const QStringList& namesOf(const Entry& entry, qreal width);

    AppState& m_state;
    DriveBrowser& m_browser;
    qreal m_nameHeight;
    // The base side, read from the size setting at each layout.
    qreal m_baseSide = 150;
    // The pictures tiles hold, by entry id, with the picture fitted to its box once.
    struct Picture {
        QImage image;
        QPixmap fitted;
        QSize fittedFor;
    };
    std::unordered_map<int64_t, Picture> m_pictures;
    // The names' lines at one width, made once per entry.
    std::unordered_map<int64_t, QStringList> m_names;
    qreal m_namesWidth = 0;
    // Per entry, the token of its latest request; an answer with another token is dropped.
    std::unordered_map<int64_t, uint64_t> m_asked;
    // The thumbnail version each asked entry was last asked at.
    std::unordered_map<int64_t, int64_t> m_askedAt;
    uint64_t m_nextToken = 1;
    int m_requestsMade = 0;
    bool m_shownOnce = false;
    bool m_formerFits = false;
    QTimer m_refit;
    std::optional<int64_t> m_hovered;
    std::optional<int64_t> m_leaving;
    AnimatedReal* m_hoverIn;
    AnimatedReal* m_hoverOut;
    AnimatedReal* m_scroll;
    QPointer<QWidget> m_preview;
    std::optional<int64_t> m_previewId;
};
