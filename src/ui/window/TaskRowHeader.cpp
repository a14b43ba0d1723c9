/*
 * Lays out the 36 high top of a task row, paints its chevron and answers for it to assistive
 * technologies. setItem hands the item's parts to the badge, the texts and the pill, and calls
 * layOut only when a size changed; a resize calls it too. The child widgets are separate from the
 * header's own painting, so paintEvent draws nothing but the chevron, turned by the fraction
 * setOpen was given. The accessible class reads name and value from the header and presses it
 * through click(), so it takes the same signal path as the mouse.
 */
#include "ui/window/TaskRowHeader.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/LayerOpacity.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/TaskBadge.h"
#include "ui/window/TaskPill.h"
#include "ui/window/TaskText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int padH = 10;
constexpr int spacing = 10;
constexpr int chevronWidth = 24;
constexpr int chevronHeight = 28;
// The chevron's frame comes 4 closer to what stands before it.
constexpr int chevronPull = 4;

class HeaderAccessible : public QAccessibleWidget {
public:
    explicit HeaderAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) { }

    // Name and value are read from the header at each query, so a new title or open state needs no
    // copy here. Other kinds of text are left to Qt.
    QString text(QAccessible::Text t) const override
    {
        const auto* header = static_cast<const TaskRowHeader*>(widget());
        if (t == QAccessible::Name)
            return header->title()->text();
        if (t == QAccessible::Value)
            return header->accessibleValue();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<TaskRowHeader*>(widget())->click();
    }
};

// Qt calls an installed factory with a class name. Null for other keys lets it look further, and
// the check on the key is what makes the static_casts to TaskRowHeader above valid.
QAccessibleInterface* headerAccessible(const QString& key, QObject* object)
{
    if (key == QLatin1String("TaskRowHeader") && object && object->isWidgetType())
        return new HeaderAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

TaskRowHeader::TaskRowHeader(QWidget* parent)
        : QAbstractButton(parent), m_badge(new TaskBadge(this)),
          m_title(new TaskText(Theme::font(13, QFont::Medium), ThemeColors::current().text, 1, this)),
          m_amount(new TaskText(Theme::font(12.5, QFont::Normal, Theme::Digits::equal), ThemeColors::current().dim, 1,
                                this)),
          m_pill(new TaskPill(this))
{
    // A function's static is initialised once, so the first header installs the factory and later
    // rows do not add it again.
    static const bool installed = [] {
        QAccessible::installFactory(&headerAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(height);
    m_title->setElide(Qt::ElideMiddle);
}

void TaskRowHeader::setItem(const TaskItem& item)
{
    m_badge->set(item.step, item.status);
    // The old sizes are read before the new values go in. A hidden pill counts as an invalid
    // QSize, which differs from any valid one, so its coming or going is noticed.
    const qreal titleWidth = m_title->idealWidth();
    const qreal amountWidth = m_amount->idealWidth();
    const QSize pillSize = !m_pill->isHidden() ? m_pill->sizeHint() : QSize();
    m_title->setText(item.label);
    m_amount->setText(item.amount);
    m_amount->setVisible(!item.amount.isEmpty());
    m_pill->set(item.status, item.retry);
    const QSize pillAfter = !m_pill->isHidden() ? m_pill->sizeHint() : QSize();
    // Only what moves is laid out again: a new amount width, a pill coming or going.
    if (titleWidth != m_title->idealWidth() || amountWidth != m_amount->idealWidth() || pillSize != pillAfter)
        layOut();
}

void TaskRowHeader::setOpen(bool open, qreal turned)
{
    // m_open changes before the event is built, as accessibleValue() reads it. The calls that
    // follow during the turn pass the same `open` and send no further event.
    if (open != m_open) {
        m_open = open;
        QAccessibleValueChangeEvent event(this, accessibleValue());
        QAccessible::updateAccessibility(&event);
    }
    if (turned != m_turned) {
        m_turned = turned;
        // Only the chevron's column is repainted at each step of the turn: at width 400, x from
        // 366 to 390.
        update(QRect(width() - padH - chevronWidth, 0, chevronWidth, height));
    }
}

QString TaskRowHeader::accessibleValue() const
{
    return m_open ? tr("expanded") : tr("collapsed");
}

void TaskRowHeader::resizeEvent(QResizeEvent*)
{
    layOut();
}

// At width 400 with a pill 60 wide and an amount 50 wide, `right` starts at 360: the pill takes
// 300 to 360, the amount 240 to 290, and the title gets 44 to 230.
void TaskRowHeader::layOut()
{
    const int middle = height / 2;
    m_badge->move(padH, middle - 12);
    // From the right: the chevron, the pill, the amount; the title takes what is left.
    int right = width() - padH - chevronWidth + chevronPull - spacing;
    // isHidden() tells whether the pill itself was put away. isVisible() would also be false while
    // the header's window is not shown yet, and the pill would get no place.
    if (!m_pill->isHidden()) {
        const QSize pill = m_pill->sizeHint();
        m_pill->setGeometry(right - pill.width(), middle - pill.height() / 2, pill.width(), pill.height());
        right -= pill.width() + spacing;
    }
    if (!m_amount->isHidden()) {
        // Rounded up so that a fraction of a pixel does not shorten the amount, and held to the
        // room right of the badge's 24, at least 0.
        const int amountWidth = std::min(int(std::ceil(m_amount->idealWidth())), std::max(right - padH - 24, 0));
        const int amountHeight = m_amount->heightFor(amountWidth);
        m_amount->setGeometry(right - amountWidth, middle - amountHeight / 2, amountWidth, amountHeight);
        right -= amountWidth + spacing;
    }
    const int left = padH + 24 + spacing;
    const int titleHeight = m_title->heightFor(0);
    m_title->setGeometry(left, middle - titleHeight / 2, std::max(right - left, 0), titleHeight);
}

void TaskRowHeader::paintEvent(QPaintEvent* event)
{
    const QRectF frame(width() - padH - chevronWidth, (height - chevronHeight) / 2.0, chevronWidth, chevronHeight);
    // The header paints only the chevron: a repaint of the badge or a text beside it leaves it be.
    if (!event->region().intersects(frame.toAlignedRect()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LayerOpacity::effective(this));
    QColor dim = ThemeColors::current().dim.resolve(this);
    dim.setAlphaF(dim.alphaF() * 0.8);
    const qreal size = 11;
    // The origin moves to the frame's centre first, so the glyph turns about its own middle: 0.5
    // turned is 90 degrees, 1 is upside down.
    painter.translate(frame.center());
    painter.rotate(180 * m_turned);
    Glyphs::paint(painter, QRectF(-size / 2, -size / 2, size, size), QStringLiteral("chevron.down"), dim,
                  QFont::DemiBold);
}
