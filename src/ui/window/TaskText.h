#pragma once

#include "ui/kit/ThemeColors.h"

#include <QFont>
#include <QString>
#include <QWidget>

// A text of the task list, painted plain (never rich text) at the layer opacity of its row: one
// line shortened where it does not fit, or wrapped over up to a number of lines, the last one
// shortened. Takes no mouse events, so a click reaches the row beneath.
class TaskText : public QWidget {
    Q_OBJECT
public:
    TaskText(const QFont& font, ThemeColor colour, qreal alpha = 1, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Repaints, unless the text is the one shown; the size hint changes only when the text's
    // width does.
    void setText(const QString& text);
    // One line shortened in this way (the default: at the end).
    void setElide(Qt::TextElideMode mode);
    // Wraps at word boundaries over at most `lines` lines; 0: as many as the text needs.
    void setWrapping(int lines);

    // The width of the text on one line (measured once per text).
    qreal idealWidth() const { return m_idealWidth; }
    // The height the text needs at `width`.
    int heightFor(int width) const;
    // From the top to the first line's baseline.
    qreal ascent() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override { return heightFor(width); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QString text;
        qreal y;
    };
    // The lines as painted at `width`: at most the allowed number, the last shortened. Kept for
    // the last width asked, as a row is measured and painted at the same width again and again.
    const std::vector<Line>& lines(int width) const;
    std::vector<Line> layOut(qreal width) const;
    void forgetLines();

    QFont m_font;
    ThemeColor m_colour;
    qreal m_alpha;
    QString m_text;
    qreal m_idealWidth = 0;
    mutable std::vector<Line> m_lines;
    mutable int m_linesWidth = -1;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    bool m_wrap = false;
    int m_maxLines = 0;
};
