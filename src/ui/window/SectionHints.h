#pragma once

#include "catalog/Drive.h"

#include <QWidget>

#include <functional>
#include <vector>

class AppState;
class TileState;

// What an expanded section without drives shows: the hint text, 11 dim, centred on the panel
// colour in a rounded rectangle of radius 14, at least 54 high.
class EmptySectionHint : public QWidget {
    Q_OBJECT
public:
    explicit EmptySectionHint(QWidget* parent = nullptr);

    // A group's hint, or the main section's.
    void setMainSection(bool main);
    QString text() const;

    static constexpr int minimumHeight = 54;
    static QString groupText();
    static QString mainText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_main = false;
};

// The one line of a collapsed section: the first eight drives as small icons (connected ones
// glowing), the count, and how many more there are; a click anywhere expands the section. It sits
// on a tile that lights on hover, and keeps the tile's shadow reach as its margin.
class CollapsedHint : public QWidget {
    Q_OBJECT
public:
    CollapsedHint(AppState& state, QWidget* parent = nullptr);

    void setDrives(std::vector<Drive> drives);
    void setOnExpand(std::function<void()> expand) { m_expand = std::move(expand); }

    // What it shows: the icons' drives, the count text and the "+" text (empty when none left).
    std::vector<int64_t> iconDrives() const;
    QString countText() const;
    QString moreText() const;
    bool hovered() const;

    static constexpr int iconLimit = 8;
    static constexpr qreal iconSize = 24;
    static constexpr qreal iconFrame = 26;
    // The tile's height inside the margins.
    static constexpr int tileHeight = int(iconFrame) + 12;
    static QMargins tileMargins();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF tileRect() const;

    AppState& m_state;
    std::vector<Drive> m_drives;
    TileState* m_tile;
    bool m_pressed = false;
    std::function<void()> m_expand;
};
