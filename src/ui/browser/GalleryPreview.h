#pragma once

#include "catalog/Drive.h"
#include "catalog/Entry.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <string>

class AppState;

// A larger look at one file of the gallery, the content of a popup bubble: its stored thumbnail
// (at most 520 × 420) or its type's icon at 96 × 96, its name, and its size, kind and
// modification time.
class GalleryPreview : public QWidget {
    Q_OBJECT
public:
    // `path` is the entry's relative path; none when its names give none (the icon then shows).
    GalleryPreview(AppState& state, const Drive& drive, const Entry& entry, const std::optional<std::string>& path,
                   QWidget* parent);

    const Entry& entry() const { return m_entry; }
    bool hasPicture() const { return !m_picture.isNull(); }
    // "<size> · <kind> · <modified>".
    static QString detailsText(const Entry& entry);

    QSize sizeHint() const override;

    static constexpr qreal padding = 14;
    static constexpr qreal maxWidth = 520;
    static constexpr qreal maxHeight = 420;
    static constexpr qreal iconSide = 96;

signals:
    // The picture came after the preview was shown, and the preview took its size.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF pictureSize() const;
    void setPicture(std::optional<QImage> picture);

    Entry m_entry;
    QImage m_picture;
};
