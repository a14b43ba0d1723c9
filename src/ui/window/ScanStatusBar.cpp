/*
 * Keeps a strip of an optional notice, task rows and a line for the tasks that did not fit in step
 * with AppState. Signals of the state and two settings end in schedule(), which leaves the current
 * animation with m_turn for refresh() to take. refresh() merges the new items into the existing
 * rows by id, then relayout() stacks everything and measures m_height. m_presence runs between 0
 * and 1 and governs the strip's opacity and the height it asks for. m_order holds leaving rows
 * too, but they count neither as content nor in rows().
 */
#include "ui/window/ScanStatusBar.h"

#include "core/AppState.h"
#include "platform/Settings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/LayerOpacity.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/NoticeRow.h"
#include "ui/window/TaskRowView.h"
#include "ui/window/TaskText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// barPadH is kept free on both sides; moreInset moves the line for further tasks in from the rows'
// left edge.
constexpr int barPadH = 6;
constexpr int moreInset = 44;
constexpr int moreBottom = 6;

// Changes inside the strip that nothing else animates move along this spring.
Animation stripMotion()
{
    return Theme::spring(0.3, 1);
}

} // namespace

// A negative maxRows counts as 0. The strip starts hidden, and the refresh() at the end shows it
// if there is content already.
ScanStatusBar::ScanStatusBar(AppState& state, int maxRows, QWidget* parent, ScanStartStore& starts)
        : QWidget(parent), m_state(state), m_maxRows(std::max(maxRows, 0)),
          m_model(state.clock(), starts, TaskCommands::of(state))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // One operation emits several of these (a new scan drops the failed outcome, then adds the
    // scan): they are brought on screen together, once the operation is over.
    for (const auto signal : {&AppState::scansChanged, &AppState::thumbJobsChanged, &AppState::finishedTasksChanged,
                              &AppState::thumbNoticeChanged, &AppState::drivesChanged, &AppState::mountedChanged,
                              &AppState::thumbsVersionChanged})
        connect(&state, signal, this, &ScanStatusBar::schedule);
    connect(&state.settings(), &Settings::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String("thumbsEnabled") || key == QLatin1String("thumbsOffDrives"))
            schedule();
    });
    connect(&m_presence, &AnimatedReal::changed, this, [this] {
        LayerOpacity::set(this, m_presence.value());
        // Hidden only at the end of the way out; while there is content, 0 is merely the start of
        // the way in.
        if (m_presence.value() == 0 && !m_hasContent)
            hide();
        // The part of the strip that has slid in is what it asks room for.
        updateGeometry();
        relayout();
    });
    hide();
    refresh();
}

void ScanStatusBar::schedule()
{
    m_turn.request(m_state.animation());
}

void ScanStatusBar::refresh()
{
    // Without a requested animation the strip's own spring is used.
    const Animation motion = m_turn.take().value_or(stripMotion());
    const TaskSource source = TaskSource::read(m_state);
    TaskListModel::Visible visible = TaskListModel::visibleRows(m_model.items(source), m_maxRows);

    // A row's heightChanged in the middle of the merge would lay out a half-built order.
    // relayout() only notes the wish while this is set, and one layout follows at the end.
    m_refreshing = true;
    bool reshaped = false;
    // A strip 300 px wide gives rows of 288; the lower bound of 1 covers a strip narrower than its
    // padding.
    const int width = std::max(this->width() - 2 * barPadH, 1);

    if (source.thumbNotice) {
        if (!m_notice) {
            // Guarded, so the notice's callback does nothing once the state is gone.
            const QPointer<AppState> state(&m_state);
            m_notice = new NoticeRow(
                [state] {
                    if (state)
                        state->setThumbNotice(std::nullopt);
                },
                this);
            m_notice->show();
            reshaped = true;
        }
        // A new text can need another height, so the heights before and after decide whether to
        // lay out again.
        const int before = m_notice->heightFor(width);
        m_notice->setText(*source.thumbNotice);
        reshaped = reshaped || m_notice->heightFor(width) != before;
    } else if (m_notice) {
        m_notice->deleteLater();
        // Hidden at once, since deleteLater() leaves it alive until the event loop gets to it.
        m_notice->hide();
        m_notice = nullptr;
        reshaped = true;
    }

    // Rows are kept by id; the order of the others around a leaving row stays as it was.
    std::map<QString, TaskRowView*> kept;
    std::vector<TaskRowView*> before;
    for (const QPointer<TaskRowView>& row : m_order) {
        if (row && !row->isLeaving()) {
            kept[row->item().id] = row;
            before.push_back(row);
        }
    }
    std::vector<TaskRowView*> next;
    std::vector<TaskRowView*> added;
    for (size_t i = 0; i < visible.rows.size(); ++i) {
        TaskItem& item = visible.rows[i];
        if (const auto it = kept.find(item.id); it != kept.end()) {
            it->second->setItem(std::move(item), int(i));
            next.push_back(it->second);
            // Matched rows are taken out, so what is left in kept are the rows no longer among the
            // visible ones.
            kept.erase(it);
        } else {
            auto* row = new TaskRowView(std::move(item), int(i), this);
            connect(row, &TaskRowView::heightChanged, this, &ScanStatusBar::relayout);
            next.push_back(row);
            added.push_back(row);
        }
    }
    // The pointers are compared in order, so a new, missing or moved row counts as a change.
    reshaped = reshaped || next != before;

    // Example: before is A B C D and next is A D. B goes in after A, then C finds B in the order
    // and goes after it, which gives A B C D with B and C leaving.
    std::vector<QPointer<TaskRowView>> order(next.begin(), next.end());
    for (size_t i = 0; i < before.size(); ++i) {
        TaskRowView* row = before[i];
        if (!kept.contains(row->item().id))
            continue;
        // After the nearest row before it that stays, else first.
        auto at = order.begin();
        // Runs from i - 1 down to 0; testing before the decrement keeps the unsigned index from
        // wrapping inside the loop.
        for (size_t j = i; j-- > 0;) {
            const auto found = std::find(order.begin(), order.end(), before[j]);
            if (found != order.end()) {
                at = found + 1;
                break;
            }
        }
        order.insert(at, row);
        row->leave(motion);
    }
    // Rows already leaving stay where they are until they are gone.
    for (const QPointer<TaskRowView>& row : m_order) {
        if (row && row->isLeaving() && std::find(order.begin(), order.end(), row) == order.end()) {
            const auto self = std::find(m_order.begin(), m_order.end(), row);
            const auto afterIt =
                self + 1 == m_order.end() ? order.end() : std::find(order.begin(), order.end(), *(self + 1));
            order.insert(afterIt, row);
        }
    }
    m_order = std::move(order);

    // The first row has a separator only when there is a notice. Leaving rows are not touched.
    for (size_t i = 0; i < next.size(); ++i)
        next[i]->setSeparator(m_notice || i > 0);

    if (visible.more > 0) {
        if (!m_more) {
            m_more = new TaskText(Theme::font(11), ThemeColors::current().dim, 1, this);
            m_more->show();
            reshaped = true;
        }
        m_more->setText(TaskListModel::moreText(visible.more));
    } else if (m_more) {
        delete m_more;
        m_more = nullptr;
        reshaped = true;
    }

    // Cleared first, or relayout() would only note the wish again.
    m_refreshing = false;
    if (reshaped || m_relayoutWanted)
        relayout();
    // New rows are shown after the layout, so they do not appear at a default position first.
    for (TaskRowView* row : added)
        row->show();
    // Leaving rows do not count, so the strip starts to go together with its last row.
    setPresent(m_notice || !next.empty(), motion);
}

void ScanStatusBar::setPresent(bool present, const std::optional<Animation>& animation)
{
    if (present == m_hasContent)
        return;
    m_hasContent = present;
    if (present) {
        // Shown before the motion starts, as a hidden widget gets no room in a layout.
        show();
        updateGeometry();
    }
    m_presence.moveTo(present ? 1 : 0, animation);
    // Covers a presence already at 0, as when content goes before the strip has begun to come in.
    if (!present && m_presence.value() == 0)
        hide();
}

std::vector<TaskRowView*> ScanStatusBar::rows() const
{
    std::vector<TaskRowView*> rows;
    for (const QPointer<TaskRowView>& row : m_order) {
        if (row && !row->isLeaving())
            rows.push_back(row);
    }
    return rows;
}

QString ScanStatusBar::moreText() const
{
    return m_more ? m_more->text() : QString();
}

int ScanStatusBar::shownHeight() const
{
    // With reduced motion the full height stays until the content is gone and the presence is back
    // at 0, so only the opacity changes. Otherwise a height of 60 at a presence of 0.25 gives 15.
    if (Motion::reduceMotion())
        return m_presence.value() > 0 || m_hasContent ? m_height : 0;
    return int(std::round(m_height * m_presence.value()));
}

void ScanStatusBar::relayout()
{
    if (m_refreshing) {
        m_relayoutWanted = true;
        return;
    }
    m_relayoutWanted = false;
    ++m_relayouts;
    // Rows deleted since the last layout leave null pointers, which must go before the loop below
    // uses them.
    std::erase_if(m_order, [](const QPointer<TaskRowView>& row) { return !row; });

    const int width = std::max(this->width() - 2 * barPadH, 1);
    // Sliding in from the bottom edge: what has come in so far is the top of the strip.
    const int slide = Motion::reduceMotion() ? 0 : m_height - shownHeight();
    int y = 0;
    if (m_notice) {
        const int h = m_notice->heightFor(width);
        m_notice->setGeometry(barPadH, y + slide, width, h);
        y += h;
    }
    for (const QPointer<TaskRowView>& row : m_order) {
        const int h = row->heightFor(width);
        row->setGeometry(barPadH, y + slide, width, h);
        y += h;
    }
    if (m_more) {
        const int h = m_more->heightFor(0);
        // With rows 288 wide this text starts at 50 and is 244 wide.
        m_more->setGeometry(barPadH + moreInset, y + slide, std::max(width - moreInset, 0), h);
        y += h + moreBottom;
    }
    // y is now the full height of the contents; the parent layout is told only when it differs.
    if (y != m_height) {
        m_height = y;
        updateGeometry();
    }
    QWidget::update();
}

QSize ScanStatusBar::sizeHint() const
{
    // No width is asked for; the height follows the presence, so the neighbours give way as the
    // strip comes in.
    return {0, shownHeight()};
}

void ScanStatusBar::resizeEvent(QResizeEvent*)
{
    relayout();
}

void ScanStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The panel and the line are painted here, so they take part in the fading through the
    // painter's opacity.
    painter.setOpacity(LayerOpacity::effective(this));
    const ThemeColors& colours = ThemeColors::current();
    painter.fillRect(rect(), colours.panel.resolve(this));
    // Half a logical pixel, which is one device pixel at a scale of 2.
    painter.fillRect(QRectF(0, 0, width(), 0.5), colours.line.resolve(this));
}
