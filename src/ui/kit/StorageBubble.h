#pragma once

#include "ui/kit/ThemeColors.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

// The content of a storage bubble: a 9 pt swatch on the first baseline, then the title (12,
// semibold, plain text) over the size (11, dim, equal digits, two fraction digits). It keeps its
// ideal size.
class StorageBubble : public QWidget {
    Q_OBJECT
public:
    StorageBubble(std::optional<ThemeColor> color, const QString& title, int64_t bytes, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    // The size as shown.
    const QString& sizeText() const { return m_size; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout {
        QRectF swatch;
        QPointF titleBaseline;
        QPointF sizeBaseline;
        QSizeF size;
    };
    Layout layout() const;

    std::optional<ThemeColor> m_color;
    QString m_title;
    QString m_size;
};
