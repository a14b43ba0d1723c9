/*
 * Builds a grid of colour buttons, moves the keyboard focus through it and paints both the buttons
 * and the ring of the focused one. The constructor fills m_buttons in reading order, and neighbour
 * and setSelection depend on that order. A click, or a key press turned into one, goes to choose,
 * which stores the value through setSelection and then emits the signal. The picker also filters
 * its buttons' events: focus changes move the tab stop and repaint the picker, and arrow keys are
 * answered before the button sees them.
 */
#include "ui/kit/ColorSwatchPicker.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThemeColors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The squares are 6 apart; the buttons carry the rings' 2 on each side.
constexpr int gap = 6 - 2 * int(ColorSwatchButton::ringReach);

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

ColorSwatchPicker::ColorSwatchPicker(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    // The grid keeps its own size wherever it is placed.
    column->setSizeConstraint(QLayout::SetFixedSize);
    bool first = true;
    for (const Palette::Row& swatches : Palette::rows()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(gap);
        std::vector<std::optional<QString>> ids;
        // The no-colour button, whose id is empty, leads the first row and so becomes
        // m_buttons.front().
        if (first) {
            ids.push_back(std::nullopt);
        } else {
            // An empty place under the no-colour button, so the swatches of both rows line up.
            const int side = int(ColorSwatchButton::square + 2 * ColorSwatchButton::ringReach);
            // The placeholder takes part in the layout but not in m_buttons, so the second row has
            // one entry fewer there than it has columns; neighbour corrects for that.
            auto* place = new QWidget(this);
            place->setFixedSize(side, side);
            row->addWidget(place);
        }
        for (const Palette::Swatch& swatch : swatches)
            ids.emplace_back(swatch.id);
        for (const std::optional<QString>& id : ids) {
            auto* button = new ColorSwatchButton(id, this);
            button->installEventFilter(this);
            // The id is captured by value because the row's ids are gone by the time a click
            // arrives.
            connect(button, &QAbstractButton::clicked, this, [this, id] { choose(id); });
            row->addWidget(button);
            m_buttons.push_back(button);
        }
        column->addLayout(row);
        first = false;
    }
    // m_selection is already empty here; the call is needed to ring the no-colour button and make
    // it the tab stop. It must follow the loop, since it reads m_buttons.front().
    setSelection(std::nullopt);
}

// An id that matches no button is still stored; nothing is ringed then, and the tab stop falls
// back to the first button.
void ColorSwatchPicker::setSelection(const std::optional<QString>& id)
{
    m_selection = id;
    ColorSwatchButton* ringed = nullptr;
    for (ColorSwatchButton* button : m_buttons) {
        // Two empty optionals compare equal, so an empty selection rings the no-colour button.
        button->setRinged(button->id() == m_selection);
        if (button->ringed())
            ringed = button;
    }
    // While the grid has the focus, the focused button stays the tab stop.
    const bool focused = std::any_of(m_buttons.begin(), m_buttons.end(), [](auto* b) { return b->hasFocus(); });
    if (!focused)
        rove(ringed ? ringed : m_buttons.front());
}

// StrongFocus accepts Tab as well as clicks, ClickFocus leaves a button out of the tab chain but
// still lets the mouse focus it.
void ColorSwatchPicker::rove(ColorSwatchButton* button)
{
    for (ColorSwatchButton* b : m_buttons)
        b->setFocusPolicy(b == button ? Qt::StrongFocus : Qt::ClickFocus);
}

ColorSwatchButton* ColorSwatchPicker::neighbour(const ColorSwatchButton* from, int columns, int rows) const
{
    // The first row holds the no-colour button and twelve swatches; the second an empty place and
    // twelve swatches, so both rows count their columns from the no-colour button's.
    const auto at = std::find(m_buttons.begin(), m_buttons.end(), from);
    if (at == m_buttons.end())
        return nullptr;
    const int first = 13;
    const int index = int(at - m_buttons.begin());
    const int row = index < first ? 0 : 1;
    // The + 1 stands for the empty place: index 13, the second row's first swatch, is in column 1,
    // below index 1. The return value undoes it, so Down from index 5 gives 13 + 5 - 1 = 17.
    const int column = row == 0 ? index : index - first + 1;
    const int toRow = row + rows;
    const int toColumn = column + columns;
    // Movement does not wrap, and the empty place counts as outside the grid, so Down from the
    // no-colour button finds nothing.
    if (toRow < 0 || toRow > 1 || toColumn < 0 || toColumn > 12 || (toRow == 1 && toColumn == 0))
        return nullptr;
    return m_buttons[std::size_t(toRow == 0 ? toColumn : first + toColumn - 1)];
}

bool ColorSwatchPicker::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<ColorSwatchButton*>(watched);
    if (!button)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Focus gained by a click moves the tab stop too, so Tab later returns to the button last
        // focused.
        rove(button);
        // The ring is painted by the picker, not by the button, so the picker itself has to be
        // repainted.
        update();
        break;
    case QEvent::FocusOut:
        update();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys from the numeric keypad carry KeypadModifier and count as plain ones; with another
        // modifier held the key goes on to the button.
        if (key->modifiers() & ~Qt::KeypadModifier)
            break;
        int columns = 0;
        int rows = 0;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // click() emits clicked, which leads to choose, so keys and mouse share one path.
            // Returning true keeps the button from handling the same key again.
            button->click();
            return true;
        case Qt::Key_Left:
            columns = -1;
            break;
        case Qt::Key_Right:
            columns = 1;
            break;
        case Qt::Key_Up:
            rows = -1;
            break;
        case Qt::Key_Down:
            rows = 1;
            break;
        default:
            return QWidget::eventFilter(watched, event);
        }
        // At the grid's edges the focus stays where it is.
        if (ColorSwatchButton* next = neighbour(button, columns, rows))
            next->setFocus(Qt::TabFocusReason);
        // Taken even when there is no neighbour, because QAbstractButton has its own arrow key
        // handling that could move the focus.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ColorSwatchPicker::paintEvent(QPaintEvent*)
{
    // Beneath the buttons: the ring reaches past the focused one into the gap around it.
    QPainter painter(this);
    for (const ColorSwatchButton* button : m_buttons) {
        if (button->hasFocus())
            FocusRing::paint(painter, QRectF(button->geometry()), 3);
    }
}

ColorSwatchButton* ColorSwatchPicker::button(const std::optional<QString>& id) const
{
    for (ColorSwatchButton* button : m_buttons) {
        if (button->id() == id)
            return button;
    }
    return nullptr;
}

void ColorSwatchPicker::choose(const std::optional<QString>& id)
{
    // Choosing the current selection again emits nothing.
    if (id == m_selection)
        return;
    // The selection is stored before the signal goes out, so a slot that calls selection() reads
    // the new value.
    setSelection(id);
    emit selectionChanged(m_selection);
}

ColorSwatchButton::ColorSwatchButton(const std::optional<QString>& id, QWidget* parent)
        : QAbstractButton(parent), m_id(id)
{
    // Outside the tab chain until the picker's rove picks this button.
    setFocusPolicy(Qt::ClickFocus);
    setFixedSize(sizeHint());
    const QString help = id ? Palette::name(*id) : QCoreApplication::translate("ColorSwatchPicker", "Default");
    setToolTip(help);
    setAccessibleName(help);
}

// setSelection calls this on the whole grid; the early return limits repainting to the buttons
// whose ring changes.
void ColorSwatchButton::setRinged(bool ringed)
{
    if (ringed == m_ringed)
        return;
    m_ringed = ringed;
    update();
}

QSize ColorSwatchButton::sizeHint() const
{
    // 18 + 2 * 2 = 22, the square plus the ring's reach on both sides.
    const int side = int(square + 2 * ringReach);
    return {side, side};
}

void ColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = ThemeColors::current();
    const QRectF box = QRectF(rect()).adjusted(ringReach, ringReach, -ringReach, -ringReach);
    // The no-colour sign is drawn whenever the palette yields no colour for the id.
    if (const std::optional<QColor> colour = Palette::color(m_id)) {
        painter.fillPath(rounded(box, 2), *colour);
    } else {
        const QColor dim = colors.dim.resolve(palette());
        // The border lies inside the square's edge.
        painter.setPen(QPen(dim, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rounded(box.adjusted(0.5, 0.5, -0.5, -0.5), 1.5));
        const qreal glyph = 9;
        Glyphs::paint(painter, QRectF(box.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                      QStringLiteral("slash.circle"), dim);
    }
    if (m_ringed) {
        // 1.5 wide inside the ring's edge, in whole device pixels (1 at 1x) so it stays sharp.
        const qreal ratio = devicePixelRatioF();
        // At 2x this is floor(3) / 2 = 1.5, at 1.5x floor(2.25) / 1.5 = 1.33, or two device
        // pixels.
        const qreal width = std::max(qreal(1), std::floor(1.5 * ratio)) / ratio;
        painter.setPen(QPen(colors.text.resolve(palette()), width));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the path is inset by half the width to keep the stroke
        // within the widget. The radius shrinks by the same amount, which leaves the outer corner
        // at 3.
        painter.drawPath(rounded(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 3 - width / 2));
    }
}
