#pragma once

#include "ui/kit/ShrunkText.h"

#include <QLabel>

#include <QFont>

// A one-line plain-text label that gives way to its neighbours: narrower than its text, it shows
// the text shortened with "…" (at the end for a title, in the middle for a name or a path, whose
// end matters as much as its start). text(), the accessible name and a tooltip over a shortened
// text keep the whole. A figure may shrink first: its font gets smaller, down to a least share of
// its size, before anything is cut.
class ShortenedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ShortenedLabel(const QString& text = {}, Qt::TextElideMode mode = Qt::ElideRight,
                            QWidget* parent = nullptr);

    Qt::TextElideMode elideMode() const { return m_mode; }
    void setElideMode(Qt::TextElideMode mode);

    // A title shortened at its end keeps at least its first word before "…" (a title of one word
    // keeps it whole): the label is never narrower than that.
    void setKeepsFirstWord(bool keeps);
    bool keepsFirstWord() const { return m_keepsFirstWord; }

    // The least share of its font's size the text shrinks to before it is cut; 1 (the default)
    // cuts without shrinking.
    void setSmallestScale(qreal scale);
    qreal smallestScale() const { return m_smallestScale; }

    // The text as it is drawn at the label's width, and the font it is drawn in.
    QString shownText() const;
    QFont shownFont() const;
    bool shortened() const { return shownText() != text(); }

    // As narrow as a lone "…" (or the first word and "…"); as wide as the text where there is room.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The text and font drawn at the label's width, worked out once for both.
    ShrunkText::Fit shown() const;
    Qt::TextElideMode m_mode;
    bool m_keepsFirstWord = false;
    qreal m_smallestScale = 1;
};
