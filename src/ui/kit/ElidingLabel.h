#pragma once

#include <QLabel>
#include <QString>

// A one-line plain-text label that takes the width it is given, never asks for more, and shows
// its text cut with "…" where it does not fit; the whole text is its tooltip (while cut) and its
// accessible name.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    void setWholeText(const QString& text);
    const QString& wholeText() const { return m_whole; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    Qt::TextElideMode m_mode;
    QString m_whole;
};
