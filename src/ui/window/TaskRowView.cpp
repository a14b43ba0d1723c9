/*
 * Runs the life of one task row through three animated values: how far it is opened, how strong
 * the hover shade is, and how far it is revealed. Each one's changed signal applies the value, and
 * heightChanged tells the list to ask heightFor again. The details exist only from opening until
 * the closing animation reaches 0. leave() turns the reveal value back to 0, which then also
 * shrinks the row, and the row deletes itself at the end.
 */
#include "ui/window/TaskRowView.h"

#include "ui/kit/LayerOpacity.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/TaskRowDetails.h"
#include "ui/window/TaskRowHeader.h"

#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <cmath>

namespace {

// The same 44 at which the header's title starts: 10 padding, 24 badge, 10 spacing.
constexpr qreal separatorInset = 44;
constexpr qreal separatorHeight = 0.5;

bool runs(const TaskItem::Status& status)
{
    return status.kind() == TaskItem::Status::Kind::running;
}

} // namespace

TaskRowView::TaskRowView(TaskItem item, int index, QWidget* parent)
        : QWidget(parent), m_item(std::move(item)), m_index(index), m_header(new TaskRowHeader(this))
{
    setAttribute(Qt::WA_Hover);
    LayerOpacity::set(this, 0);
    // From m_item, as the parameter has been moved from by now.
    m_header->setItem(m_item);
    connect(m_header, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
    connect(&m_opening, &AnimatedReal::changed, this, [this] { openingChanged(); });
    connect(&m_hoverShade, &AnimatedReal::changed, this, [this] { update(); });
    connect(&m_shown, &AnimatedReal::changed, this, [this] {
        LayerOpacity::set(this, m_shown.value());
        // A reveal only changes opacity, so the row has its full height from the start; a leaving
        // row also gives up its height step by step.
        if (m_leaving) {
            emit heightChanged();
            if (m_shown.value() == 0)
                deleteLater();
        }
    });
}

void TaskRowView::setItem(TaskItem item, int index)
{
    // Compared before m_item is overwritten, as the old status is needed. The callback further
    // down is then the new item's.
    const bool runsAgain = !runs(m_item.status) && runs(item.status);
    m_item = std::move(item);
    m_index = index;
    m_header->setItem(m_item);
    if (m_details)
        m_details->set(m_item.details, m_item.actions, m_item.dismiss);
    // A task that runs again is measured anew, as if its row had just come in.
    if (runsAgain && isVisible() && m_item.onAppearOnce)
        m_item.onAppearOnce();
}

void TaskRowView::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // A row reopened while still closing keeps its details, which setItem has kept up to date; the
    // animation just turns round.
    if (open && !m_details) {
        m_details = new TaskRowDetails(this);
        LayerOpacity::set(m_details, 0);
        // Connected before the first set, so that a height change reported from within it reaches
        // the row.
        connect(m_details, &TaskRowDetails::heightChanged, this, [this] {
            layOut();
            emit heightChanged();
        });
        m_details->set(m_item.details, m_item.actions, m_item.dismiss);
        layOut();
        m_details->show();
    }
    m_header->setOpen(open, m_opening.value());
    m_opening.moveTo(open ? 1 : 0, Theme::spring(0.3, 1));
}

// Called at each step of the opening. Both tests are needed before deleting: an opening row may
// also be at 0, but then m_open is true.
void TaskRowView::openingChanged()
{
    const qreal opening = m_opening.value();
    m_header->setOpen(m_open, opening);
    if (m_details) {
        LayerOpacity::set(m_details, opening);
        // Closed all the way: the details go.
        if (!m_open && opening == 0) {
            delete m_details;
            m_details = nullptr;
        }
    }
    emit heightChanged();
}

void TaskRowView::setSeparator(bool separator)
{
    if (separator == m_separator)
        return;
    m_separator = separator;
    update(0, 0, width(), 1);
}

void TaskRowView::leave(const std::optional<Animation>& animation)
{
    // Set before m_shown moves, as the changed handler and a reveal still waiting on its timer
    // both read it.
    m_leaving = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!animation || Motion::instant() || m_shown.value() == 0) {
        // Deletion is asked for here and not left to the changed handler, since a value already at
        // 0 has no way to go. deleteLater waits for the event loop, so the lines after it may
        // still use the row.
        deleteLater();
        m_shown.moveTo(0, std::nullopt);
        return;
    }
    m_shown.moveTo(0, animation);
}

// With details 100 high and opened halfway, 36 + 100 * 0.5 gives 86; a row leaving at 0.5 then
// takes 43.
int TaskRowView::heightFor(int width) const
{
    qreal height = TaskRowHeader::height;
    if (m_details)
        height += m_details->heightFor(width) * m_opening.value();
    if (m_leaving)
        height *= m_shown.value();
    return int(std::round(height));
}

void TaskRowView::resizeEvent(QResizeEvent*)
{
    layOut();
}

void TaskRowView::layOut()
{
    m_header->setGeometry(0, 0, width(), TaskRowHeader::height);
    // The details get their full height at once. While the row is shorter, Qt clips them to it, so
    // opening uncovers them without laying their lines out again.
    if (m_details)
        m_details->setGeometry(0, TaskRowHeader::height, width(), m_details->heightFor(width()));
}

void TaskRowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from the taskbar is not the row coming into view.
    if (!event->spontaneous())
        comeIntoView();
}

void TaskRowView::comeIntoView()
{
    if (m_leaving)
        return;
    // Runs at each coming into view, before the test that ends the method for a row already
    // revealed.
    if (m_item.onAppearOnce)
        m_item.onAppearOnce();
    if (m_shown.target() == 1 || m_revealScheduled)
        return;
    // Rows that come in together appear one after another from the top, with or without reduced
    // motion.
    const auto reveal = [this] {
        // Cleared even if the row is leaving; a row that left during the wait must not fade in
        // again.
        m_revealScheduled = false;
        if (!m_leaving)
            m_shown.moveTo(1, Theme::spring(0.45, 1));
    };
    if (Motion::instant()) {
        reveal();
        return;
    }
    m_revealScheduled = true;
    // Position 0 starts with no delay, position 3 after 240 ms. With `this` as context the timer
    // does nothing once the row is gone.
    QTimer::singleShot(static_cast<int>(std::lround(m_index * 80)), this, reveal);
}

void TaskRowView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    m_hoverShade.moveTo(1, Theme::easeOut(0.3));
}

void TaskRowView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    m_hoverShade.moveTo(0, Theme::easeOut(0.3));
}

void TaskRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(LayerOpacity::effective(this));
    const ThemeColors& colours = ThemeColors::current();
    if (m_hoverShade.value() > 0) {
        QColor shade = colours.text.resolve(this);
        // At most 3 % of the text colour, which follows the theme.
        shade.setAlphaF(0.03 * m_hoverShade.value());
        painter.fillRect(rect(), shade);
    }
    if (m_separator)
        painter.fillRect(QRectF(separatorInset, 0, width() - separatorInset, separatorHeight),
                         colours.line.resolve(this));
}
