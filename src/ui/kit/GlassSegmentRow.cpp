/*
 * Shows a row of segments with a pill that slides beneath the selected one. A segment's clicked
 * signal leads to click, which records where the pill is seen, changes the selection, starts the
 * animation and then tells the subclass through segmentClicked. The pill's place is not stored:
 * pillRect and pillOpacity work it out at each paint from the selected index, the starting
 * rectangle and the animation's progress. Setting a selection or new segments from outside
 * therefore stops the move and drops that starting rectangle first.
 */
#include "ui/kit/GlassSegmentRow.h"

#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/Motion.h"
#include "ui/kit/PixelSquare.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr QSize symbolFrame(32, 24);
constexpr qreal symbolSize = 12.5;
constexpr qreal textPadding = 11;

QRectF lerp(const QRectF& from, const QRectF& to, qreal t)
{
    // Centre and size move separately, so the pill grows or shrinks about its centre.
    const QPointF centre = from.center() + (to.center() - from.center()) * t;
    // A spring's progress can pass 1, so a shrinking side could turn negative: from 100 to 20 at
    // 1.3 gives 100 - 104 = -4, which is held at 0.
    const QSizeF size(std::max(from.width() + (to.width() - from.width()) * t, 0.0),
                      std::max(from.height() + (to.height() - from.height()) * t, 0.0));
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

} // namespace

namespace SegmentPill {

void paint(QPainter& painter, const QRectF& rect, Appearance appearance)
{
    // pillRect gives an empty rectangle while nothing is selected; then neither shadow nor fill is
    // drawn.
    if (rect.isEmpty())
        return;
    // Half the shorter side makes the ends full half circles: a 32 × 24 pill gets a radius of 12.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    SoftShadow::paintRoundedRect(painter, rect, radius, 1.5, QPointF(0, 0.5), black(0.12));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(rect), white(appearance == Appearance::dark ? 0.16 : 1.0));
    painter.restore();
}

} // namespace SegmentPill

GlassSegment::GlassSegment(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The segment is created without a parent; GlassSegmentRow::setSegments gives it one and so takes
// ownership.
GlassSegment* GlassSegment::symbolSegment(const QString& symbol, const QString& label)
{
    auto* segment = new GlassSegment;
    segment->m_symbol = symbol;
    segment->setToolTip(label);
    segment->setAccessibleName(label);
    segment->setCheckable(true);
    return segment;
}

GlassSegment* GlassSegment::textSegment(const QString& text)
{
    auto* segment = new GlassSegment;
    segment->setText(text);
    segment->setFont(Theme::font(12, QFont::Medium));
    return segment;
}

void GlassSegment::setSelected(bool selected)
{
    // Runs before the early return below, so the checked state follows the selection even when
    // m_selected already agrees. Text segments are not checkable and skip it.
    if (isCheckable())
        setChecked(selected);
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize GlassSegment::sizeHint() const
{
    if (!m_symbol.isEmpty())
        return symbolFrame;
    const QFontMetricsF metrics(font());
    // Rounded up so that a fractional text width is not cut: an advance of 40.3 plus 22 of padding
    // gives 63, not 62.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * textPadding)), GlassSegmentRow::segmentHeight);
}

void GlassSegment::paintEvent(QPaintEvent*)
{
    const QColor colour = (m_selected ? ThemeColors::current().text : ThemeColors::current().dim).resolve(palette());
    QPainter painter(this);
    const QRectF area = rect();
    if (!m_symbol.isEmpty()) {
        Glyphs::paint(painter, pixelSquare(area.center(), symbolSize, devicePixelRatioF()), m_symbol, colour,
                      QFont::Medium);
        return;
    }
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
}

GlassSegmentRow::GlassSegmentRow(QWidget* parent)
        : QWidget(parent), m_glass(new ControlBackground(this, false)), m_move(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(0);
    m_move->setObjectName(QStringLiteral("pillMove"));
    m_move->setStartValue(0.0);
    m_move->setEndValue(1.0);
    connect(m_move, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Qt emits finished when the animation runs to its end, not on stop(), so the code that stops
    // a move clears m_from itself.
    connect(m_move, &QVariantAnimation::finished, this, [this] {
        m_from.reset();
        update();
    });
}

// The list must hold new segments: one carried over from the old list would still be deleted by
// its pending deleteLater.
void GlassSegmentRow::setSegments(const QList<GlassSegment*>& segments)
{
    m_move->stop();
    m_from.reset();
    m_selected.reset();
    // Later: the old segments may be inside their own click (a caller answering with new items).
    for (GlassSegment* old : std::as_const(m_segments)) {
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_segments = segments;
    for (int i = 0; i < m_segments.size(); ++i) {
        GlassSegment* segment = m_segments[i];
        segment->setParent(this);
        layout()->addWidget(segment);
        connect(segment, &QAbstractButton::clicked, this, [this, i] { click(i); });
    }
    updateGeometry();
    update();
}

void GlassSegmentRow::markSelected(std::optional<int> index)
{
    // An index outside the row counts as none: with three segments, both -1 and 3 clear the
    // selection.
    m_selected = index && *index >= 0 && *index < count() ? index : std::nullopt;
    // An empty optional equals no index, so without a selection every segment is deselected.
    for (int i = 0; i < count(); ++i)
        m_segments[i]->setSelected(m_selected == i);
}

void GlassSegmentRow::showSelection(std::optional<int> index)
{
    m_move->stop();
    m_from.reset();
    markSelected(index);
    update();
}

void GlassSegmentRow::click(int index)
{
    // The pill sets off from where it is seen now, also in the middle of a move.
    std::optional<QRectF> from;
    // Read before the stop and the new selection below, since pillRect depends on both; afterwards
    // it would already give the target. Without a selection `from` stays empty and the pill fades
    // in.
    if (m_selected)
        from = pillRect();
    m_move->stop();
    markSelected(index);
    m_from = from;
    const Animation& spring = Theme::spring();
    if (!Motion::instant() && spring.durationMs > 0) {
        m_move->setEasingCurve(spring.curve);
        m_move->setDuration(spring.durationMs);
        m_move->start();
    } else {
        // Without an animation finished never comes, so the starting rectangle is dropped here and
        // the pill stands at its target.
        m_from.reset();
    }
    update();
    // Comes last because the override may call setSegments or showSelection, whose changes must
    // not be overwritten by the steps above.
    segmentClicked(index);
}

QRectF GlassSegmentRow::segmentRect(int index) const
{
    const GlassSegment* segment = m_segments.value(index);
    return segment ? QRectF(segment->geometry()) : QRectF();
}

// The target is read from the segment's present geometry, so a new layout in mid-move redirects
// the pill. Between two 32 wide segments at x 3 and 35, progress 0.5 puts its left edge at 19.
QRectF GlassSegmentRow::pillRect() const
{
    if (!m_selected)
        return {};
    const QRectF to = segmentRect(*m_selected);
    if (!moving())
        return to;
    return m_from ? lerp(*m_from, to, m_move->currentValue().toReal()) : to;
}

qreal GlassSegmentRow::pillOpacity() const
{
    // Where no pill was, it fades in.
    if (m_from || !moving())
        return 1;
    // Opacity must stay within 0 to 1 although the spring overshoots: progress 1.08 paints at 1.
    return std::clamp(m_move->currentValue().toReal(), 0.0, 1.0);
}

bool GlassSegmentRow::moving() const
{
    return m_move->state() != QAbstractAnimation::Stopped;
}

QSize GlassSegmentRow::sizeHint() const
{
    int width = 0;
    for (const GlassSegment* segment : m_segments)
        width += segment->sizeHint().width();
    // Three glyph segments give 3 × 32 + 6 = 102 wide and 24 + 6 = 30 high.
    return QSize(width + 2 * padding, segmentHeight + 2 * padding);
}

void GlassSegmentRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_glass->paintFill(painter);
    // The pill lies between the glass fill and its edge, and the segments, being child widgets,
    // paint over it later. Saving the painter keeps the pill's opacity from reaching the edge.
    painter.save();
    painter.setOpacity(pillOpacity());
    SegmentPill::paint(painter, pillRect(), appearanceOf(this));
    painter.restore();
    // The edge lies within the padding, where no segment paints.
    m_glass->paintEdge(painter);
}

void GlassSegmentRow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void GlassSegmentRow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
