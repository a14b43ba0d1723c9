#pragma once

#include "volumes/MountedVolume.h"

#include <QFont>
#include <QRectF>
#include <QWidget>

#include <functional>

class TechButton;

// A connected volume that is not in the archive: its icon with the connected glow, its name and
// subtitle, "Ignore" and "Add & Scan", on a faint panel. The container removes the row once the
// volume is added, ignored or gone; "Add & Scan" may ask questions in modal dialogs first, during
// which that can already happen, so the row never relies on itself after handing the volume on.
class UnarchivedRow : public QWidget {
    Q_OBJECT
public:
    explicit UnarchivedRow(const MountedVolume& volume, QWidget* parent = nullptr);

    const MountedVolume& volume() const { return m_volume; }
    void setVolume(const MountedVolume& volume);

    void setOnIgnore(std::function<void(const MountedVolume&)> onIgnore) { m_onIgnore = std::move(onIgnore); }
    void setOnAdd(std::function<void(const MountedVolume&)> onAdd) { m_onAdd = std::move(onAdd); }

    // "2 TB · SSD · Samsung · exFAT": the card's medium, else SSD or HDD, else "drive"; the brand
    // when known; the file system when not empty.
    static QString subtitle(const MountedVolume& volume);

    TechButton* ignoreButton() const { return m_ignore; }
    TechButton* addButton() const { return m_add; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr qreal iconSize = 40;
    static constexpr qreal padding = 10;
    static constexpr qreal spacing = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Parts {
        QRectF icon;
        QRectF name;
        QRectF subtitle;
        QRectF ignore;
        QRectF add;
    };
    Parts partsFor(qreal width) const;
    void place();
    void hand(const std::function<void(const MountedVolume&)>& handler);

    MountedVolume m_volume;
    QFont m_nameFont;
    QFont m_subtitleFont;
    TechButton* m_ignore;
    TechButton* m_add;
    std::function<void(const MountedVolume&)> m_onIgnore;
    std::function<void(const MountedVolume&)> m_onAdd;
};
