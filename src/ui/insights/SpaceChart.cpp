/*
 * Draws the storage slices as a ring with the capacity in its hole, and turns pointer events over
 * it into slice ids for the hover controller. setFigures stores the slices and gives each slice id
 * an animated opacity; paintEvent and the overlay's hit test both read that one list, so what is
 * pointed at matches what is drawn. The controller decides which slice is active and signals it,
 * followActive sends the opacities to their new targets, and each step of the animation asks for a
 * repaint.
 */
#include "ui/insights/SpaceChart.h"

#include "catalog/SizeFormat.h"
#include "ui/insights/ChartHover.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr qreal centreValueSize = 18;
constexpr qreal centreCaptionSize = 10.5;
constexpr qreal centreSpacing = 2;

// Shared by centreRoom, the text fits and paintEvent: they have to measure and draw with the same
// font, or the line heights would no longer agree.
QFont centreValueFont()
{
    return Theme::font(centreValueSize, QFont::DemiBold, Theme::Digits::equal);
}

QFont centreCaptionFont()
{
    return Theme::font(centreCaptionSize);
}

// Angles run clockwise from the top, with y growing downwards: angle 0 gives (0, -radius), and a
// quarter turn gives (radius, 0), the rightmost point.
QPointF onCircle(QPointF centre, qreal radius, qreal angle)
{
    return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

// Takes the pointer over the whole chart and tells the controller where it is.
class ChartPointerLayer : public QWidget {
public:
    ChartPointerLayer(SpaceChart* chart, ChartHover& hover) : QWidget(chart), m_chart(chart), m_hover(hover)
    {
        setObjectName(QStringLiteral("chartOverlay"));
        // Without tracking, moves would arrive only while a button is held and plain hovering
        // would go unnoticed.
        setMouseTracking(true);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override { m_hover.setHover(at(event->position())); }
    void leaveEvent(QEvent*) override { m_hover.hoverEnded(); }
    // Accepting the press keeps it from travelling on to the parents and brings the matching
    // release here, where the click is judged.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press dragged off the chart before it is let go is no click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_hover.click(at(event->position()));
    }

private:
    std::optional<QString> at(QPointF point) const
    {
        return ChartHover::sliceAt(m_chart->slices(), point, QSizeF(size()));
    }

    SpaceChart* m_chart;
    ChartHover& m_hover;
};

} // namespace

SpaceChart::SpaceChart(ChartHover& hover, QWidget* parent)
    : QWidget(parent), m_hover(hover), m_overlay(new ChartPointerLayer(this, hover))
{
    setObjectName(QStringLiteral("spaceChart"));
    setFixedSize(side, side);
    // The overlay takes the chart's rectangle once, so the fixed size has to be set before this.
    m_overlay->setGeometry(rect());
    connect(&m_hover, &ChartHover::activeChanged, this, &SpaceChart::followActive);
}

void SpaceChart::setFigures(std::vector<StorageFigures::Slice> slices, int64_t capacity)
{
    m_slices = std::move(slices);
    m_capacity = capacity;
    for (const StorageFigures::Slice& slice : m_slices) {
        // A known id keeps its level, so new figures arriving in the middle of a fade don't make
        // it jump.
        if (!m_opacity.contains(slice.id)) {
            auto* level = new AnimatedReal(1, this);
            connect(level, &AnimatedReal::changed, this, qOverload<>(&QWidget::update));
            m_opacity[slice.id] = level;
        }
    }
    // New levels start fully opaque; if another slice is active at this moment they still have to
    // fade like the rest.
    followActive();
    setAccessibleName(tr("Space chart"));
    QStringList parts;
    for (const StorageFigures::Slice& slice : m_slices)
        parts << slice.title + QStringLiteral(": ") + SizeFormat::short_(slice.bytes, 2);
    setAccessibleDescription(parts.join(QStringLiteral(", ")));
    update();
}

QString SpaceChart::capacityText() const
{
    return SizeFormat::short_(m_capacity, 2);
}

// Half the chord at height h in a circle of radius r is sqrt(r² - h²). A hole of radius 50 with a
// text block 28 high gives 2 · sqrt(2500 - 196) = 96, less a margin of 6 on both sides: 84.
qreal SpaceChart::centreRoom() const
{
    // The two lines stand centred in the hole: their outer edges, half the block from the centre,
    // are where the hole is narrowest.
    const qreal inner = std::min(width(), height()) / 2.0 * ChartHover::innerRatio;
    const qreal half = (QFontMetricsF(centreValueFont()).height() + centreSpacing +
                        QFontMetricsF(centreCaptionFont()).height()) / 2;
    // A block taller than the hole has no chord, and the square root would be taken of a negative
    // number.
    const qreal chord = half < inner ? 2 * std::sqrt(inner * inner - half * half) : 0;
    return std::max(chord - 2 * centreMargin, 0.0);
}

ShrunkText::Fit SpaceChart::centreValue() const
{
    return ShrunkText::fit(capacityText(), centreValueFont(), centreRoom(), smallestCentreScale);
}

ShrunkText::Fit SpaceChart::centreCaption() const
{
    return ShrunkText::fit(tr("total capacity"), centreCaptionFont(), centreRoom(), smallestCentreScale);
}

// An id without a level counts as fully opaque.
qreal SpaceChart::opacity(const QString& id) const
{
    const auto it = m_opacity.find(id);
    return it == m_opacity.end() ? 1 : it->second->value();
}

void SpaceChart::followActive()
{
    const std::optional<QString>& active = m_hover.activeSlice();
    for (auto& [id, level] : m_opacity)
        level->moveTo(!active || *active == id ? 1.0 : dimmed, Theme::ease());
}

QPainterPath SpaceChart::sector(QPointF centre, qreal inner, qreal outer, qreal start, qreal end, qreal gap,
                                qreal corner)
{
    // The sector is drawn shrunk by the corner radius and then grown back by it with round
    // joins: its convex corners come out rounded, the rest where it was.
    const qreal in = inner + corner;
    const qreal out = outer - corner;
    // With a corner of 2, a ring 4 wide or less has nothing left once both radii have moved in.
    if (out <= in || end <= start)
        return {};
    QPainterPath ring;
    ring.addEllipse(centre, out, out);
    QPainterPath hole;
    hole.addEllipse(centre, in, in);
    ring = ring.subtracted(hole);

    // Moving both edges inwards by the same distance is moving the whole wedge along its
    // bisector: the gap between neighbours stays even from the hole to the rim.
    const qreal span = end - start;
    // Growing back later returns the corner part of this, so only gap / 2 stays: with 1.2 and 2
    // the edge moves in by 2.6, comes back by 2, and two neighbours end 1.2 apart.
    const qreal inset = gap / 2 + corner;
    // The apex must lie `inset` away from both edges, hence the division by the sine of half the
    // span: 2.6 at a quarter turn gives about 3.7. Narrow slices push it far out, past the rim at
    // last, and then nothing is left. The cap keeps the divisor clear of zero at a full turn.
    const qreal shift = inset / std::sin(std::min(span, 2 * std::numbers::pi - 1e-9) / 2);
    const QPointF apex = onCircle(centre, shift, start + span / 2);
    const qreal far = outer * 4 + shift;
    QPolygonF wedge;
    wedge << apex;
    // One step covers at most π / 16, so a span of 1 radian takes 6. The arc lies far outside the
    // rim, so its straight pieces don't touch the ring; only the two side edges cut it.
    const int steps = std::max(2, int(std::ceil(span / (std::numbers::pi / 16))));
    for (int i = 0; i <= steps; ++i)
        wedge << onCircle(apex, far, start + span * i / steps);
    wedge << apex;
    QPainterPath cut;
    cut.addPolygon(wedge);
    QPainterPath core = ring.intersected(cut);
    // Stroking a flat remnant would grow it into a visible mark.
    if (core.isEmpty() || core.boundingRect().width() <= 0 || core.boundingRect().height() <= 0)
        return {};
    // Half of the stroke's width falls outside the outline, which is the corner radius taken off
    // above; the union fills the inside.
    QPainterPathStroker grow;
    grow.setWidth(2 * corner);
    grow.setJoinStyle(Qt::RoundJoin);
    grow.setCapStyle(Qt::RoundCap);
    return core.united(grow.createStroke(core)).simplified();
}

void SpaceChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ThemeColors& colours = ThemeColors::current();
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal outer = std::min(width(), height()) / 2.0;
    const qreal inner = outer * ChartHover::innerRatio;

    // The centre stands behind the ring. Each line keeps the height of its full size, so a shrunk
    // figure stays where the whole one stood.
    const qreal valueHeight = QFontMetricsF(centreValueFont()).height();
    const qreal captionHeight = QFontMetricsF(centreCaptionFont()).height();
    const qreal block = valueHeight + centreSpacing + captionHeight;
    qreal y = centre.y() - block / 2;
    const ShrunkText::Fit value = centreValue();
    painter.setFont(value.font);
    painter.setPen(colours.text.resolve(this));
    painter.drawText(QRectF(0, y, width(), valueHeight), Qt::AlignCenter, value.text);
    y += valueHeight + centreSpacing;
    const ShrunkText::Fit caption = centreCaption();
    painter.setFont(caption.font);
    painter.setPen(colours.dim.resolve(this));
    painter.drawText(QRectF(0, y, width(), captionHeight), Qt::AlignCenter, caption.text);

    // A slice of unknown size leaves no share to draw the others at.
    if (!StorageFigures::drawable(m_slices))
        return;
    // Added as doubles, so that large byte counts can't overflow the sum. `drawn` counts only the
    // slices that will get a sector.
    double total = 0;
    int drawn = 0;
    for (const StorageFigures::Slice& slice : m_slices) {
        total += double(slice.bytes);
        drawn += slice.bytes > 0 ? 1 : 0;
    }
    // With nothing but zero sizes there is no share to divide by; the capacity in the hole is
    // already painted.
    if (total <= 0)
        return;
    painter.setPen(Qt::NoPen);
    // Running angle: a slice starts where the one before it ended. 30 bytes out of 120 add a
    // quarter turn, and an empty slice adds nothing.
    double cum = 0;
    for (const StorageFigures::Slice& slice : m_slices) {
        const double start = cum;
        cum += double(slice.bytes) / total * 2 * std::numbers::pi;
        if (slice.bytes <= 0)
            continue;
        QColor colour = StorageFigures::displayColour(slice, palette());
        // The fade multiplies the colour's own alpha instead of replacing it: 0.5 dimmed to 0.35
        // gives 0.175.
        colour.setAlphaF(float(colour.alphaF() * opacity(slice.id)));
        painter.setBrush(colour);
        if (drawn == 1) {
            // Alone, the slice is the whole ring, without a gap to show where it begins.
            QPainterPath ring;
            ring.addEllipse(centre, outer, outer);
            QPainterPath hole;
            hole.addEllipse(centre, inner, inner);
            painter.drawPath(ring.subtracted(hole));
            continue;
        }
        painter.drawPath(sector(centre, inner, outer, start, cum, gap, corner));
    }
}
