#pragma once

#include "ui/kit/Motion.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class TaskText;

// The thumbnail engine's notice at the top of the task list: a yellow exclamation mark, the text
// over at most two lines, and a close button.
class NoticeRow : public QWidget {
    Q_OBJECT
public:
    NoticeRow(std::function<void()> close, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QAbstractButton* closeButton() const { return m_close; }

    int heightFor(int width) const;

    static constexpr QRgb circleColour = 0xFFFFC500;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    TaskText* m_text;
    QAbstractButton* m_close;
    AnimatedReal m_appear{0};
};
