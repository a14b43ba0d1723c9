/*
 * Draws drive icons as vector shapes and registers the drawing functions under their icon styles.
 * A drawing gets a painter and an input with the frame, an optional tint, a hard disk flag and a
 * background colour; it derives a DriveLayout from the frame, then paints back to front, the body
 * before its details. The drawings share no state, and the helpers and drawings that narrow the
 * painter's clip restore it. Since the functions are local to this file, installDriveDrawings is
 * their one way out and must run before a style is drawn with them.
 */
#include "ui/kit/DriveDrawings.h"

#include "ui/kit/IconDrawings.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Stripes.h"

#include <QPainter>

#include <cstdint>

// Every length below is a fraction of the icon's edge s, or of the drawing's box W × H; line
// widths keep a floor in points so hairlines survive at small sizes.

namespace {

// An axis that the name leaves out stays centred: `top` is centred across the box, and `leading`
// is centred from top to bottom.
enum class Align { centre, top, leading, topLeading };

// A drawing's geometry: its edge and its box, centred in the frame.
struct DriveLayout {
    // The frame's smaller side, so a drawing in an oblong frame keeps its proportions.
    qreal s;
    QRectF box;

    // A frame of 100 × 100 at the origin with fractions 0.8 and 0.56 gives a box of 80 × 56 whose
    // top left corner is (10, 22).
    DriveLayout(const QRectF& frame, qreal widthFraction, qreal heightFraction) : s(std::min(frame.width(), frame.height()))
    {
        const QSizeF size(widthFraction * s, heightFraction * s);
        box = QRectF(frame.center() - QPointF(size.width(), size.height()) / 2, size);
    }

    qreal W() const { return box.width(); }
    qreal H() const { return box.height(); }

    // A part of `size` aligned in the box, then moved by `offset` (points, y downwards).
    QRectF place(QSizeF size, Align align, QPointF offset = {}) const
    {
        // Both axes start centred and the alignment then overrides one or both. In a box of 80 ×
        // 56 at (10, 22), a part of 20 × 10 lands at (40, 45) for centre and at (10, 22) for
        // topLeading, before the offset.
        qreal x = box.center().x() - size.width() / 2;
        qreal y = box.center().y() - size.height() / 2;
        if (align == Align::top || align == Align::topLeading)
            y = box.top();
        if (align == Align::leading || align == Align::topLeading)
            x = box.left();
        return QRectF(QPointF(x, y) + offset, size);
    }

    // Takes d off all four sides, so width and height shrink by 2d. Corner radii are the caller's
    // business: an inner curve needs a smaller radius to run alongside the outer one.
    QRectF inset(qreal d) const { return box.adjusted(d, d, -d, -d); }
};

QColor hex(uint32_t rgb)
{
    // fromRgb ignores the alpha byte and gives an opaque colour, so the constants can be written
    // as plain 0xRRGGBB.
    return QColor::fromRgb(rgb);
}

QColor bodyColour(const IconDrawingInput& input, uint32_t fallback)
{
    // A tint replaces the fallback outright; the two are not mixed.
    return input.tint.value_or(hex(fallback));
}

// `rect` sets where the shading runs, so pass the rectangle that `path` was built from.
void fillShaded(QPainter& p, const QPainterPath& path, const QRectF& rect, const QColor& colour, qreal k)
{
    p.fillPath(path, shadedFill(colour, k, rect));
}

QLinearGradient vertical(const QRectF& rect, const QColor& top, const QColor& bottom)
{
    // The gradient is fixed to the rectangle's own coordinates, not to the shape being painted, so
    // a part that moves needs a gradient made from its new rectangle.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

void outline(QPainter& p, const QPainterPath& path, const QBrush& brush, qreal width)
{
    // The stroke is centred on the path, so half its width falls outside the shape. Anything that
    // clips to the body or renders into a tight image has to leave room for that half.
    p.strokePath(path, outlinePen(brush, width));
}

// A rectangle whose left corners are continuous curves of `radius` and whose right corners are
// square.
QPainterPath roundedLeft(const QRectF& rect, qreal radius)
{
    // The rectangle is widened to the right by more than a corner's extent, which puts the
    // right-hand curves beyond the original edge. Intersecting with the original rectangle then
    // cuts them off and leaves a straight side.
    const qreal spare = continuousCornerExtent * radius + 1;
    QPainterPath square;
    square.addRect(rect);
    return continuousRoundedRect(rect.adjusted(0, 0, spare, 0), radius).intersected(square);
}

// The hatch over `area`, kept inside `clip` and `area` alike (a diagonal hatch's lines would
// otherwise run a full height past the band's sides).
void hatch(QPainter& p, const QRectF& area, const QPainterPath& clip, Stripes stripes, const QColor& colour,
           qreal width)
{
    // Both clips intersect with what is already set. Were the second to replace the first, the
    // lines would show in the body's rounded corners; the save and restore give the caller its own
    // clip back.
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.setClipRect(area, Qt::IntersectClip);
    p.strokePath(stripes.path(area), outlinePen(colour, width));
    p.restore();
}

// `count` capsules of `size`, `gap` apart, the row centred on `centreX` with its top at `top`.
void capsuleRow(QPainter& p, qreal centreX, qreal top, int count, QSizeF size, qreal gap, const QColor& colour)
{
    // There is one gap fewer than there are capsules: four of width 2 with gaps of 1 take 8 + 3 =
    // 11, so the row starts 5.5 left of `centreX`.
    const qreal rowWidth = count * size.width() + (count - 1) * gap;
    qreal x = centreX - rowWidth / 2;
    for (int i = 0; i < count; ++i, x += size.width() + gap)
        p.fillPath(capsule(QRectF(QPointF(x, top), size)), colour);
}

// The standard drives: a slab, a pale one for a hard disk and a dark one for solid state.
void standardDrive(QPainter& p, const IconDrawingInput& in)
{
    // This is the one drawing here that reads `hdd`. The pixmap key in DriveIcon.cpp relies on
    // that and leaves the kind out for other styles, so a second drawing that reads the flag needs
    // the key widened too.
    const DriveLayout l(in.frame, 0.92, 0.6);
    QColor c;
    // A tint is blended with white for a hard disk and with black for solid state, so the two
    // kinds still differ under the same tint. The outline below follows the same choice: dark on
    // the pale slab, light on the dark one.
    if (in.hdd)
        c = in.tint ? blend(*in.tint, Qt::white, 0.55) : hex(0xDEDEE0);
    else
        c = in.tint ? blend(*in.tint, Qt::black, 0.5) : hex(0x35363B);
    const QPainterPath body = continuousRoundedRect(l.box, 0.09 * l.s);
    fillShaded(p, body, l.box, c, in.hdd ? 0.06 : 0.1);
    outline(p, body, in.hdd ? black(0.22) : white(0.12), lineWidth(l.s, 0.014, 0.5));
}

void t7(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.8, 0.56);
    const qreal s = l.s;
    fillShaded(p, continuousRoundedRect(l.box, 0.11 * s), l.box, bodyColour(in, 0x5A6472), 0.18);
    outline(p, continuousRoundedRect(l.inset(0.045 * s), 0.08 * s), white(0.22), lineWidth(s, 0.012, 0.5));
    // The offset runs from the box's centre to 0.03 s inside its right edge: with s = 100 the box
    // is 80 wide, so the slot is centred 40 - 3 = 37 right of the middle.
    const QRectF slot = l.place(QSizeF(lineWidth(s, 0.025, 1), 0.12 * s), Align::centre, {0.5 * l.W() - 0.03 * s, 0});
    p.fillPath(continuousRoundedRect(slot, 0.01 * s), black(0.65));
}

void t7Shield(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.8, 0.58);
    const qreal s = l.s;
    fillShaded(p, continuousRoundedRect(l.box, 0.15 * s), l.box, bodyColour(in, 0xCFC3AC), 0.1);
    // Three nested outlines whose radius shrinks as the inset grows: with s = 100 the insets are
    // 3.5, 7 and 10.5 and the radii 12, 9 and 6. A fourth would still have a radius of 3, a fifth
    // none.
    for (int i = 1; i <= 3; ++i)
        outline(p, continuousRoundedRect(l.inset(0.035 * i * s), (0.15 - 0.03 * i) * s), black(0.13),
                lineWidth(s, 0.012, 0.5));
}

void t9(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.82, 0.56);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.12 * s);
    fillShaded(p, body, l.box, bodyColour(in, 0x1D1D20), 0.1);
    // The hatch covers the whole box, so it is the body path that trims it at the corners. The
    // outline comes afterwards to lie over the ends of the lines.
    hatch(p, l.box, body, Stripes{lineWidth(s, 0.03, 1.2), false}, white(0.06), lineWidth(s, 0.008, 0.4));
    outline(p, body, white(0.14), lineWidth(s, 0.012, 0.5));
}

void t5Evo(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.5, 0.7);
    const qreal s = l.s;
    p.fillPath(continuousRoundedRect(l.box, 0.08 * s), hex(0x6B6E75));
    // The fixed grey underneath stays visible as a rim 0.035 s wide; the tint goes to this panel
    // alone.
    const QRectF panel = l.inset(0.035 * s);
    fillShaded(p, continuousRoundedRect(panel, 0.06 * s), panel, bodyColour(in, 0x26272B), 0.1);
    p.fillPath(capsule(l.place(QSizeF(lineWidth(s, 0.014, 0.6), 0.5 * l.H()), Align::centre)), white(0.12));
}

void rugged(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.88, 0.64);
    const qreal s = l.s;
    fillShaded(p, continuousRoundedRect(l.box, 0.17 * s), l.box, bodyColour(in, 0xEB7A2E), 0.14);
    // The tint colours the outer sleeve, while the core keeps its greys. With s = 100 the box of
    // 88 × 64 leaves a core of 71 × 47.
    const QRectF core = l.inset(0.085 * s);
    const QPainterPath corePath = continuousRoundedRect(core, 0.07 * s);
    p.fillPath(corePath, vertical(core, hex(0xE6E6E8), hex(0xB7B7BC)));
    outline(p, corePath, black(0.18), lineWidth(s, 0.01, 0.5));
}

void lacieMobile(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.84, 0.56);
    const qreal s = l.s;
    fillShaded(p, continuousRoundedRect(l.box, 0.2 * s), l.box, bodyColour(in, 0x8E9097), 0.2);
    const QRectF ring = l.inset(0.03 * s);
    // The stroke's brush is a gradient over the ring's height, so one outline fades from bright at
    // the top to faint at the bottom.
    outline(p, continuousRoundedRect(ring, 0.17 * s), vertical(ring, white(0.7), white(0.1)), lineWidth(s, 0.016, 0.6));
}

void sandiskPortable(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.8, 0.56);
    const qreal s = l.s;
    fillShaded(p, continuousRoundedRect(l.box, 0.13 * s), l.box, bodyColour(in, 0x575D68), 0.14);
    // The loop hole shows the window behind the drive.
    const QRectF hole = l.place(QSizeF(0.165 * s, 0.11 * s), Align::topLeading, {0.07 * s, 0.07 * s});
    // The hole is painted over the body in the background colour, not cut out of it, so the
    // picture suits just the background it was made for and a cached copy must be kept per
    // background.
    p.fillPath(capsule(hole), in.background);
}

void myPassport(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.86, 0.6);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.08 * s);
    fillShaded(p, body, l.box, bodyColour(in, 0x2D5FB0), 0.14);
    const QRectF band = l.place(QSizeF(0.42 * l.W(), l.H()), Align::leading);
    hatch(p, band, body, Stripes{lineWidth(s, 0.06, 2), true}, black(0.28), lineWidth(s, 0.018, 0.6));
    // The line marks the hatched band's right edge: 0.08 W left of the middle is 0.42 W from the
    // left side, the band's width. Change the two fractions together.
    p.fillRect(l.place(QSizeF(lineWidth(s, 0.012, 0.6), l.H()), Align::centre, {-0.08 * l.W(), 0}), white(0.18));
}

void myBook(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.5, 0.7);
    const qreal s = l.s;
    const QColor c = bodyColour(in, 0xE2E3E6);
    const QPainterPath body = continuousRoundedRect(l.box, 0.06 * s);
    fillShaded(p, body, l.box, c, 0.08);
    outline(p, body, black(0.2), lineWidth(s, 0.012, 0.5));
    // The strip is darkened from the body's colour, so it follows the tint. Its radius equals the
    // body's, which makes the left corners coincide.
    p.fillPath(roundedLeft(l.place(QSizeF(0.22 * l.W(), l.H()), Align::leading), 0.06 * s), blend(c, Qt::black, 0.2));
}

void wdElements(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.86, 0.58);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.06 * s);
    fillShaded(p, body, l.box, bodyColour(in, 0x1E1F23), 0.1);
    const QRectF gloss = l.place(QSizeF(l.W(), 0.45 * l.H()), Align::top);
    // The gloss fades to nothing at its lower edge, so its rounded bottom corners do not show on
    // the body.
    p.fillPath(continuousRoundedRect(gloss, 0.06 * s), vertical(gloss, white(0.16), white(0)));
    outline(p, body, white(0.12), lineWidth(s, 0.012, 0.5));
}

void wdBlack(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.86, 0.6);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.07 * s);
    fillShaded(p, body, l.box, bodyColour(in, 0x1A1A1D), 0.12);
    // Half the width, moved right by a quarter of it, covers exactly the right half of the box;
    // the body path trims the outer corners.
    const QRectF ridges = l.place(QSizeF(0.5 * l.W(), l.H()), Align::centre, {0.25 * l.W(), 0});
    hatch(p, ridges, body, Stripes{lineWidth(s, 0.07, 2), true}, white(0.16), lineWidth(s, 0.02, 0.6));
    outline(p, body, white(0.12), lineWidth(s, 0.012, 0.5));
}

void seagate(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.86, 0.6);
    const qreal s = l.s;
    fillShaded(p, continuousRoundedRect(l.box, 0.08 * s), l.box, hex(0x26272B), 0.1);
    // The tint colours this cover, not the base. With s = 100 the cover is 36 of the box's 60
    // high, and the dark base shows below it and around its lower corners.
    const QRectF cover = l.place(QSizeF(l.W(), 0.6 * l.H()), Align::top);
    const QPainterPath coverPath = continuousRoundedRect(cover, 0.08 * s);
    fillShaded(p, coverPath, cover, bodyColour(in, 0x7A7D86), 0.1);
    hatch(p, cover, coverPath, Stripes{lineWidth(s, 0.035, 1.5), false}, black(0.16), lineWidth(s, 0.01, 0.5));
}

void seagateDesktop(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.52, 0.72);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.06 * s);
    fillShaded(p, body, l.box, bodyColour(in, 0x232428), 0.12);
    outline(p, body, white(0.12), lineWidth(s, 0.012, 0.5));
    // The floor of 0.8 points takes over when s is below about 22 (0.07 × 0.52 × s), which keeps
    // the slots visible while their gaps go on shrinking.
    capsuleRow(p, l.box.center().x(), l.box.top() + 0.12 * l.H(), 4, QSizeF(std::max(0.07 * l.W(), 0.8), 0.38 * l.H()),
               0.09 * l.W(), black(0.55));
}

void canvio(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.86, 0.58);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.07 * s);
    fillShaded(p, body, l.box, bodyColour(in, 0x1F2024), 0.12);
    outline(p, body, white(0.12), lineWidth(s, 0.012, 0.5));
    // The band sits a little above the middle, away from the rounded corners, so its square ends
    // need no clip.
    const QRectF band = l.place(QSizeF(l.W(), lineWidth(s, 0.04, 1)), Align::centre, {0, -0.12 * l.H()});
    p.fillRect(band, vertical(band, hex(0xD8D9DD), hex(0x8E9097)));
}

void gdrive(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.92, 0.56);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.06 * s);
    fillShaded(p, body, l.box, bodyColour(in, 0xC4C6CB), 0.16);
    outline(p, body, black(0.25), lineWidth(s, 0.012, 0.5));
    const QSizeF vent(std::max(0.014 * l.W(), 0.8), 0.56 * l.H());
    // capsuleRow takes the row's top, so half a vent's height is taken off the centre to centre
    // the vents vertically.
    const qreal top = l.box.center().y() - vent.height() / 2;
    for (const qreal x : {-0.37, 0.37})
        capsuleRow(p, l.box.center().x() + x * l.W(), top, 4, vent, 0.022 * l.W(), black(0.45));
}

void crucialX(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.76, 0.54);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.16 * s);
    fillShaded(p, body, l.box, hex(0x3A3D44), 0.14);
    // Here the tint goes to the outline, and the body keeps its grey.
    outline(p, body, bodyColour(in, 0x2A7FD4), lineWidth(s, 0.03, 1));
    const qreal d = 0.1 * s;
    // The hole's centre is 0.13 s from both the right and the top edge: with s = 100 the box is 76
    // × 54, and the offset is (38 - 13, 13 - 27) = (25, -14).
    const QRectF hole = l.place(QSizeF(d, d), Align::centre, {0.5 * l.W() - 0.13 * s, 0.13 * s - 0.5 * l.H()});
    QPainterPath circle;
    circle.addEllipse(hole);
    outline(p, circle, white(0.35), lineWidth(s, 0.016, 0.6));
}

void kingstonXS(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.72, 0.48);
    const qreal s = l.s;
    fillShaded(p, continuousRoundedRect(l.box, 0.1 * s), l.box, bodyColour(in, 0x1F2024), 0.1);
    // The panel is sized from the box, not from s: 72 × 48 gives about 47.5 × 38.4 when s = 100.
    const QRectF panel = l.place(QSizeF(0.66 * l.W(), 0.8 * l.H()), Align::centre);
    fillShaded(p, continuousRoundedRect(panel, 0.04 * s), panel, hex(0x70737B), 0.14);
}

void lexarSL(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.84, 0.5);
    const qreal s = l.s;
    const QPainterPath body = continuousRoundedRect(l.box, 0.06 * s);
    fillShaded(p, body, l.box, bodyColour(in, 0xBFC1C6), 0.18);
    // The strip is a plain rectangle at the top edge, so it needs the clip to follow the rounded
    // corners. The clip must be gone before the outline, whose outer half it would cut away.
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    p.fillRect(l.place(QSizeF(l.W(), 0.16 * l.H()), Align::top), hex(0x2A2B30));
    p.restore();
    outline(p, body, black(0.2), lineWidth(s, 0.01, 0.5));
}

void pocketSSD(QPainter& p, const IconDrawingInput& in)
{
    const DriveLayout l(in.frame, 0.8, 0.46);
    const qreal s = l.s;
    fillShaded(p, continuousRoundedRect(l.box, 0.07 * s), l.box, hex(0x2C2D33), 0.12);
    // The cap carries the tint and is shaded over its own rectangle; sharing the body's radius
    // keeps the body from showing at the left corners.
    const QRectF cap = l.place(QSizeF(0.16 * l.W(), l.H()), Align::leading);
    fillShaded(p, roundedLeft(cap, 0.07 * s), cap, bodyColour(in, 0x9AA1AD), 0.12);
}

} // namespace

void installDriveDrawings()
{
    // One function serves both kinds of standard drive and chooses by the input's flag. A new
    // drawing needs its own entry here.
    IconDrawings::set(IconStyle::auto_, standardDrive);
    IconDrawings::set(IconStyle::t7, t7);
    IconDrawings::set(IconStyle::t7Shield, t7Shield);
    IconDrawings::set(IconStyle::t9, t9);
    IconDrawings::set(IconStyle::t5Evo, t5Evo);
    IconDrawings::set(IconStyle::rugged, rugged);
    IconDrawings::set(IconStyle::lacieMobile, lacieMobile);
    IconDrawings::set(IconStyle::sandiskPortable, sandiskPortable);
    IconDrawings::set(IconStyle::myPassport, myPassport);
    IconDrawings::set(IconStyle::myBook, myBook);
    IconDrawings::set(IconStyle::wdElements, wdElements);
    IconDrawings::set(IconStyle::wdBlack, wdBlack);
    IconDrawings::set(IconStyle::seagate, seagate);
    IconDrawings::set(IconStyle::seagateDesktop, seagateDesktop);
    IconDrawings::set(IconStyle::canvio, canvio);
    IconDrawings::set(IconStyle::gdrive, gdrive);
    IconDrawings::set(IconStyle::crucialX, crucialX);
    IconDrawings::set(IconStyle::kingstonXS, kingstonXS);
    IconDrawings::set(IconStyle::lexarSL, lexarSL);
    IconDrawings::set(IconStyle::pocketSSD, pocketSSD);
}
