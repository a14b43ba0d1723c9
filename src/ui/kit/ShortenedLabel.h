#pragma once

#include <QLabel>

// A one-line plain-text label that gives way to its neighbours: narrower than its text, it shows
// the text shortened with "…" (at the end for a name, in the middle for a path, whose last folder
// matters most). text(), the accessible name and a tooltip over a shortened text keep the whole.
class ShortenedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ShortenedLabel(const QString& text = {}, Qt::TextElideMode mode = Qt::ElideRight,
                            QWidget* parent = nullptr);

    Qt::TextElideMode elideMode() const { return m_mode; }
    void setElideMode(Qt::TextElideMode mode);

    // The text as it is drawn at the label's width.
    QString shownText() const;
    bool shortened() const { return shownText() != text(); }

    // As narrow as a lone "…"; as wide as the text where there is room.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};
