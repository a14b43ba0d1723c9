#include "ui/kit/CardDrawings.h"

#include "ui/kit/CardLabel.h"
#include "ui/kit/CardShape.h"
#include "ui/kit/IconDrawings.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

struct Card {
    IconStyle style;
    qreal width; // W and H as fractions of s
    qreal height;
    QRgb colour;
};

// microSD's box is 0.733 of its height, so its width is not a round fraction of s.
constexpr Card cards[] = {
    {IconStyle::sandiskSSD, 0.88, 0.56, 0xE8532B}, {IconStyle::sd, 0.465, 0.62, 0x2C2C31},
    {IconStyle::microSD, 0.41048, 0.56, 0x4F8FE0}, {IconStyle::cf, 0.82, 0.66, 0xC9963C},
    {IconStyle::cfast, 0.82, 0.66, 0x3E9A84},      {IconStyle::cfexpress, 0.84, 0.64, 0x8B4FD8},
    {IconStyle::xqd, 0.84, 0.64, 0x2C2D33},        {IconStyle::p2, 0.94, 0.56, 0x62666E},
};

const Card* cardOf(IconStyle style)
{
    const auto found =
        std::find_if(std::begin(cards), std::end(cards), [style](const Card& c) { return c.style == style; });
    return found == std::end(cards) ? nullptr : found;
}

QColor opaque(QRgb rgb)
{
    return QColor::fromRgb(rgb);
}

QColor at(QRgb rgb, qreal opacity)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(opacity);
    return c;
}

// What every card drawing starts from: its size s, its box centred in the frame (W and H are
// box.width() and box.height()), and its body colour c.
struct Layout {
    qreal s;
    QRectF box;
    QColor c;

    qreal W() const { return box.width(); }
    qreal H() const { return box.height(); }

    // A part `w` × `h` centred horizontally, its top `top` below the box's top, then moved by `dx`.
    QRectF fromTop(qreal w, qreal h, qreal top, qreal dx = 0) const
    {
        return {box.center().x() - w / 2 + dx, box.top() + top, w, h};
    }
    // A part `w` × `h` centred at (dx, dy) from the box's centre.
    QRectF centred(qreal w, qreal h, qreal dx = 0, qreal dy = 0) const
    {
        return {box.center().x() - w / 2 + dx, box.center().y() - h / 2 + dy, w, h};
    }
};

Layout layout(IconStyle style, const QRectF& frame, const std::optional<QColor>& tint)
{
    const Card& card = *cardOf(style);
    const qreal s = std::min(frame.width(), frame.height());
    QRectF box(0, 0, card.width * s, card.height * s);
    box.moveCenter(frame.center());
    return {s, box, tint && tint->isValid() ? *tint : opaque(card.colour)};
}

Layout layout(IconStyle style, const IconDrawingInput& in)
{
    return layout(style, in.frame, in.tint);
}

qreal spacerHeight(qreal s)
{
    return std::max(0.045 * s, 1.5);
}

// The labels of the cards that carry their name.
std::optional<CardLabel> labelOf(IconStyle style, const Layout& l)
{
    const qreal s = l.s;
    const qreal W = l.W();
    const qreal H = l.H();
    switch (style.value()) {
    case IconStyle::microSD:
        return CardLabel{l.fromTop(0.66 * W, 0.52 * H, 0.3 * H, -0.06 * W),
                         0.02 * s,
                         QStringLiteral("micro"),
                         std::max(0.08 * s, 5.0),
                         0.9,
                         0.06 * H,
                         spacerHeight(s)};
    case IconStyle::cf:
    case IconStyle::cfast:
        return CardLabel{l.fromTop(0.84 * W, 0.6 * H, 0.3 * H),
                         0.03 * s,
                         style == IconStyle::cf ? QStringLiteral("CF") : QStringLiteral("CFast"),
                         std::max(0.15 * s, 5.0),
                         0.95,
                         0.07 * H,
                         spacerHeight(s)};
    case IconStyle::cfexpress:
    case IconStyle::xqd:
        return CardLabel{l.fromTop(0.86 * W, 0.56 * H, 0.32 * H),
                         0.025 * s,
                         style == IconStyle::cfexpress ? QStringLiteral("CFexpress") : QStringLiteral("XQD"),
                         std::max(0.12 * s, 5.0),
                         0.95,
                         0.07 * H,
                         spacerHeight(s)};
    default:
        return std::nullopt;
    }
}

// A row of `count` parts `width` wide and `gap` apart, centred on `centreX`: each part's left edge.
std::vector<qreal> rowLefts(int count, qreal width, qreal gap, qreal centreX)
{
    std::vector<qreal> lefts;
    const qreal total = count * width + (count - 1) * gap;
    for (int i = 0; i < count; ++i)
        lefts.push_back(centreX - total / 2 + i * (width + gap));
    return lefts;
}

// A row of rounded rectangles in one colour.
void fillRow(QPainter& p, const QRectF& row, int count, qreal width, qreal gap, qreal radius, const QColor& colour)
{
    for (const qreal left : rowLefts(count, width, gap, row.center().x()))
        p.fillPath(continuousRoundedRect(QRectF(left, row.top(), width, row.height()), radius), colour);
}

void paintBody(QPainter& p, const QPainterPath& body, const QRectF& box, const QColor& colour, qreal k)
{
    p.fillPath(body, shadedFill(colour, k, box));
}

void outline(QPainter& p, const QPainterPath& body, const QColor& colour, qreal width)
{
    p.strokePath(body, outlinePen(colour, width));
}

// The window background the card is drawn on: the caller's, else the painted widget's palette.
QColor background(const QPainter& p, const IconDrawingInput& in)
{
    if (in.background.isValid())
        return in.background;
    const auto* widget = dynamic_cast<const QWidget*>(p.device());
    return ThemeColors::current().bg.resolve(widget ? widget->palette() : QGuiApplication::palette());
}

void sandiskSSDBody(QPainter& p, const IconDrawingInput& in)
{
    const Layout l = layout(IconStyle::sandiskSSD, in);
    const qreal s = l.s;
    paintBody(p, continuousRoundedRect(l.box, 0.15 * s), l.box, opaque(0x34363B), 0.12);

    // The corner piece, at the top right inside a 0.035 s margin, with the window showing through
    // a cut-out: the piece's triangle scaled by 0.6 about the centre of its inscribed circle.
    const qreal t = 0.27 * s;
    const qreal r = t * (2 - std::sqrt(2.0)) / 2;
    const QRectF square(l.box.right() - 0.035 * s - t, l.box.top() + 0.035 * s, t, t);
    paintBody(p, CardShape::cornerTriangle(0.06 * s).path(square), square, l.c, 0.1);
    const QRectF cut(square.left() + 0.4 * (t - r), square.top() + 0.4 * r, 0.6 * t, 0.6 * t);
    p.fillPath(CardShape::cornerTriangle(0.03 * s).path(cut), background(p, in));
}

void sdCardBody(QPainter& p, const IconDrawingInput& in)
{
    const Layout l = layout(IconStyle::sd, in);
    const qreal s = l.s;
    const QPainterPath body = CardShape::sd(0.045 * s).path(l.box);
    paintBody(p, body, l.box, l.c, 0.1);
    outline(p, body, white(0.12), std::max(0.012 * s, 0.5));

    const qreal padWidth = std::max(0.09 * l.W(), 0.8);
    fillRow(p, l.fromTop(padWidth, 0.16 * l.H(), 0.08 * l.H(), -0.1 * l.W()), 4, padWidth, 0.06 * l.W(),
            std::max(0.01 * s, 0.5), white(0.55));
}

void microSDBody(QPainter& p, const IconDrawingInput& in)
{
    const Layout l = layout(IconStyle::microSD, in);
    const qreal s = l.s;
    paintBody(p, CardShape::microSD(0.025 * s).path(l.box), l.box, opaque(0x2F3035), 0.1);

    const qreal contactWidth = std::max(0.08 * l.W(), 0.7);
    fillRow(p, l.fromTop(contactWidth, 0.11 * l.H(), 0.05 * l.H(), -0.04 * l.W()), 6, contactWidth, 0.05 * l.W(), 0.5,
            at(0xC2B48A, 0.9));

    labelOf(IconStyle::microSD, l)->paint(p, l.c);
}

// `cf`, and with `cfast` its variant: the same dark card, a connector slot instead of pin holes.
void compactFlashBody(QPainter& p, const IconDrawingInput& in, bool cfast)
{
    const Layout l = layout(cfast ? IconStyle::cfast : IconStyle::cf, in);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.04 * s);
    paintBody(p, body, l.box, opaque(0x2A2B30), 0.1);
    outline(p, body, white(0.12), std::max(0.01 * s, 0.5));

    if (cfast) {
        p.fillPath(continuousRoundedRect(l.fromTop(0.6 * l.W(), std::max(0.07 * l.H(), 1.0), 0.07 * l.H()), 1),
                   black(0.7));
    } else {
        const qreal d = std::max(0.03 * l.W(), 0.6);
        const qreal gap = 0.032 * l.W();
        const QRectF block = l.fromTop(12 * d + 11 * gap, 2 * d + 0.035 * l.H(), 0.07 * l.H());
        for (const qreal top : {block.top(), block.bottom() - d}) {
            for (const qreal left : rowLefts(12, d, gap, block.center().x())) {
                QPainterPath hole;
                hole.addEllipse(QRectF(left, top, d, d));
                p.fillPath(hole, black(0.7));
            }
        }
    }

    labelOf(cfast ? IconStyle::cfast : IconStyle::cf, l)->paint(p, l.c);
}

// `cfexpress`, and with `xqd` its variant: one outline and contacts, a dark card with a light
// outline or a light card with a dark outline.
void cfexpressBody(QPainter& p, const IconDrawingInput& in, bool xqd)
{
    const Layout l = layout(xqd ? IconStyle::xqd : IconStyle::cfexpress, in);
    const qreal s = l.s;
    const QPainterPath body = CardShape::cfexpress(0.03 * s).path(l.box);
    paintBody(p, body, l.box, opaque(xqd ? 0xD9DADF : 0x34363C), 0.1);
    outline(p, body, xqd ? black(0.25) : white(0.14), std::max(0.01 * s, 0.5));

    const qreal contactWidth = std::max(0.04 * l.W(), 0.7);
    fillRow(p, l.fromTop(contactWidth, 0.1 * l.H(), 0.05 * l.H()), 10, contactWidth, 0.02 * l.W(), 0.4,
            at(0xC2B48A, 0.95));

    labelOf(xqd ? IconStyle::xqd : IconStyle::cfexpress, l)->paint(p, l.c);
}

void p2Body(QPainter& p, const IconDrawingInput& in)
{
    const Layout l = layout(IconStyle::p2, in);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.05 * s);
    paintBody(p, body, l.box, l.c, 0.15);

    // Near 16 points the ribs' and the slot's floors push them past the card's edges; what lies
    // outside the card is left out.
    const auto onCard = [&body](const QRectF& rect) {
        QPainterPath part;
        part.addRect(rect);
        return body.contains(rect) ? part : part.intersected(body);
    };
    const qreal ribWidth = std::max(0.012 * l.W(), 0.8);
    const QRectF ribs = l.centred(ribWidth, 0.7 * l.H(), -0.36 * l.W());
    for (const qreal left : rowLefts(5, ribWidth, 0.025 * l.W(), ribs.center().x()))
        p.fillPath(onCard(QRectF(left, ribs.top(), ribWidth, ribs.height())), black(0.35));

    p.fillPath(onCard(l.centred(std::max(0.035 * l.W(), 1.0), 0.86 * l.H(), 0.47 * l.W())), black(0.55));

    // The paper label with two lines of writing, left-aligned in a block centred on it.
    const QRectF label = l.centred(0.48 * l.W(), 0.4 * l.H(), 0.06 * l.W(), -0.08 * l.H());
    p.fillPath(continuousRoundedRect(label, 0.02 * s), at(0xE2E2E5, 0.9));
    const qreal barHeight = std::max(0.04 * l.H(), 0.8);
    const qreal gap = 0.07 * l.H();
    const QRectF lines(label.center().x() - 0.26 * l.W() / 2, label.center().y() - (2 * barHeight + gap) / 2,
                       0.26 * l.W(), 2 * barHeight + gap);
    p.fillRect(QRectF(lines.left(), lines.top(), 0.26 * l.W(), barHeight), black(0.5));
    p.fillRect(QRectF(lines.left(), lines.bottom() - barHeight, 0.18 * l.W(), barHeight), black(0.5));
}

template <auto body, bool variant>
void withVariant(QPainter& p, const IconDrawingInput& in)
{
    body(p, in, variant);
}

// Antialiasing is part of every drawing; the table's draw() restores the painter afterwards.
template <IconDrawing drawing>
void smooth(QPainter& p, const IconDrawingInput& in)
{
    p.setRenderHint(QPainter::Antialiasing);
    drawing(p, in);
}

} // namespace

namespace CardDrawings {

void install()
{
    IconDrawings::set(IconStyle::sandiskSSD, &smooth<&sandiskSSDBody>);
    IconDrawings::set(IconStyle::sd, &smooth<&sdCardBody>);
    IconDrawings::set(IconStyle::microSD, &smooth<&microSDBody>);
    IconDrawings::set(IconStyle::cf, &smooth<&withVariant<&compactFlashBody, false>>);
    IconDrawings::set(IconStyle::cfast, &smooth<&withVariant<&compactFlashBody, true>>);
    IconDrawings::set(IconStyle::cfexpress, &smooth<&withVariant<&cfexpressBody, false>>);
    IconDrawings::set(IconStyle::xqd, &smooth<&withVariant<&cfexpressBody, true>>);
    IconDrawings::set(IconStyle::p2, &smooth<&p2Body>);
}

bool draws(IconStyle style)
{
    return cardOf(style) != nullptr;
}

QSizeF box(IconStyle style, qreal s)
{
    const Card* card = cardOf(style);
    return card ? QSizeF(card->width * s, card->height * s) : QSizeF();
}

std::optional<CardLabel> label(IconStyle style, const QRectF& frame)
{
    if (!draws(style))
        return std::nullopt;
    return labelOf(style, layout(style, frame, std::nullopt));
}

QColor defaultColour(IconStyle style)
{
    const Card* card = cardOf(style);
    return card ? opaque(card->colour) : QColor();
}

} // namespace CardDrawings
