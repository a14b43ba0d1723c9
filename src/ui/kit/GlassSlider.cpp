#include "ui/kit/GlassSlider.h"

#include "ui/kit/Glyphs.h"
#include "ui/kit/PixelSquare.h"
#include "ui/kit/ScaleSlider.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

namespace {

constexpr qreal sliderPaddingX = 11;
constexpr qreal sliderSpacing = 6;
constexpr qreal smallGlyph = 9;
constexpr qreal largeGlyph = 12;
constexpr QSize sliderSize(84, 16);
constexpr int rowHeight = 30;

int rowWidth()
{
    return int(2 * sliderPaddingX + smallGlyph + largeGlyph + 2 * sliderSpacing) + sliderSize.width();
}

} // namespace

GlassSlider::GlassSlider(double minimum, double maximum, QWidget* parent)
        : QWidget(parent), m_glass(new ControlBackground(this, false)), m_slider(new ScaleSlider(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tr("Size – or hold Ctrl and scroll"));
    setAccessibleName(tr("Size"));
    m_slider->setObjectName(QStringLiteral("scale"));
    m_slider->setAccessibleName(tr("Size"));
    m_slider->setRange(minimum, maximum);
    m_slider->setGeometry(
        QRect(QPoint(int(sliderPaddingX + smallGlyph + sliderSpacing), (rowHeight - sliderSize.height()) / 2), sliderSize));
    tintTrack();
    connect(m_slider, &ScaleSlider::edited, this, &GlassSlider::valueEdited);
}

double GlassSlider::value() const
{
    return m_slider->value();
}

void GlassSlider::setValue(double value)
{
    m_slider->setValue(value);
}

void GlassSlider::setRange(double minimum, double maximum)
{
    m_slider->setRange(minimum, maximum);
}

double GlassSlider::minimum() const
{
    return m_slider->minimum();
}

double GlassSlider::maximum() const
{
    return m_slider->maximum();
}

QSize GlassSlider::sizeHint() const
{
    return QSize(rowWidth(), rowHeight);
}

void GlassSlider::tintTrack()
{
    // Fusion fills the track with the palette's highlight, which our palettes make grey. A role set
    // on the slider itself survives the appearance's palette changes.
    QPalette palette = m_slider->palette();
    palette.setColor(QPalette::Highlight, Theme::accentColor());
    m_slider->setPalette(palette);
}

void GlassSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_glass->paintFill(painter);
    const QColor dim = ThemeColors::current().dim.resolve(palette());
    const qreal middle = rowHeight / 2.0;
    const qreal ratio = devicePixelRatioF();
    Glyphs::paint(painter, pixelSquare(QPointF(sliderPaddingX + smallGlyph / 2, middle), smallGlyph, ratio),
                  QStringLiteral("square.grid.3x3"), dim);
    Glyphs::paint(painter, pixelSquare(QPointF(width() - sliderPaddingX - largeGlyph / 2, middle), largeGlyph, ratio),
                  QStringLiteral("square.grid.2x2"), dim);
    m_glass->paintEdge(painter);
}
