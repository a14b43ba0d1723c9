#pragma once

#include "ui/kit/TechButton.h"

// A capsule button whose label is a glyph drawn at 10 px, semibold, centred in a frame
// `frameWidth` × 13 (the capsule adds its 10 × 4 padding). Its help text is its accessible name.
class GlyphButton : public TechButton {
    Q_OBJECT
public:
    GlyphButton(const QString& glyph, const QString& help, qreal frameWidth, QWidget* parent = nullptr);

    const QString& glyph() const { return m_glyph; }
    void setGlyph(const QString& glyph);
    // The tooltip and the accessible name.
    void setHelp(const QString& help);
    qreal frameWidth() const { return m_frameWidth; }
    void setFrameWidth(qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr qreal frameHeight = 13;
    static constexpr qreal glyphSize = 10.5;

protected:
    void paintLabel(QPainter& painter, const QRectF& area, const QColor& colour) override;

private:
    QString m_glyph;
    qreal m_frameWidth;
};
