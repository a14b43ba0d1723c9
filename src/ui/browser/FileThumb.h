#pragma once

#include "catalog/Drive.h"
#include "catalog/Entry.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

class AppState;
class QPainter;
class QRectF;

// The square picture in front of an entry's name, for one view of one drive: the thumbnail the
// engine stored for a file, else the file-type icon. Painting only probes the coordinator's cache
// of decoded thumbnails, so it never waits; a file missing there is noted, and when the view's
// scrolling pauses it asks for the noted files still on screen, once per thumbnail version. Each
// answer repaints its entry; one asked for before the thumbnails last changed is dropped, and the
// picture shown before stays until the new one comes. A request whose entry left the screen is
// given up, so its read is skipped.
class FileThumb : public QObject {
    Q_OBJECT
public:
    explicit FileThumb(AppState& state, QObject* parent = nullptr);

    // `path` is the entry's relative path, the key of its thumbnail; none gives the icon.
    void paint(QPainter& painter, const QRectF& square, const Drive& drive, const Entry& entry,
               const std::optional<std::string>& path);
    // A picture fitted into the square, keeping its shape, with rounded corners.
    static void paintPicture(QPainter& painter, const QRectF& square, const QImage& picture);
    static void paintPicture(QPainter& painter, const QRectF& square, const QPixmap& picture);
    static void paintIcon(QPainter& painter, const QRectF& square, const Entry& entry);

    // Asks for the noted thumbnails of the entries in `onScreen`, and forgets the entries no
    // longer in it (their requests are given up).
    void request(const std::set<int64_t>& onScreen);
    // Another folder: everything noted, shown and asked is forgotten.
    void clear();

    // Requests made so far, and those still unanswered.
    int requestsMade() const { return m_requestsMade; }
    int unanswered() const;

signals:
    // The entry's picture changed.
    void arrived(int64_t entryId);
    // The stored thumbnails changed: the view repaints, so that its entries look again.
    void thumbnailsChanged();

private:
    struct Slot {
        QImage shown;
        // `shown` fitted to the square last painted, made once rather than at every paint.
        QPixmap fitted;
        QSize fittedFor;
        qint64 fittedFrom = 0;
        std::string path;
        // The thumbnail version at which it was asked for; answered or not.
        std::optional<int64_t> askedAt;
        QPointer<QObject> context;
    };
    void answered(int64_t entryId, int64_t version, const std::optional<QImage>& image);

    AppState& m_state;
    std::optional<Drive> m_drive;
    std::unordered_map<int64_t, Slot> m_slots;
    std::set<int64_t> m_missed;
    int m_requestsMade = 0;
};
