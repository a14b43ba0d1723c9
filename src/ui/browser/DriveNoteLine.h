#pragma once

#include <QWidget>

// A drive's note under its header: the note symbol, then the text shown as typed, wrapped to the
// width given in at most two lines, the second ending in "…" when more would follow.
class DriveNoteLine : public QWidget {
    Q_OBJECT
public:
    explicit DriveNoteLine(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // The lines as painted at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int maxLines = 2;
    // The widest the line asks to be; it wraps at whatever it is given.
    static constexpr int preferredWidth = 520;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal textLeft() const;

    QString m_text;
};
