/*
 * Shows the opened part of a task row: detail lines with a name at the left and a value at the
 * right edge, then a line of links. `set` reuses widgets by position, creates or deletes the
 * difference, and lays out again when a line or link was added, removed or changed in a way that
 * affects its place. `layOut` and `heightFor` share `split` and `lineHeight` and have to add up
 * the same gaps, so that the height promised for a width is the height used. `layOut` reports a
 * new total through `heightChanged`.
 */
#include "ui/window/TaskRowDetails.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/LayerOpacity.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/FadeUp.h"
#include "ui/window/TaskText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int detailsPadH = 10;
constexpr int padBottom = 10;
constexpr int guideColumn = 24;
constexpr int detailsSpacing = 10;
constexpr int lineSpacing = 6;
constexpr int labelGap = 12;
constexpr int linkSpacing = 14;
constexpr int linksTop = 2;

// 10 + 24 + 10: the lines start 44 from the left, clear of the guide line.
int contentLeft()
{
    return detailsPadH + guideColumn + detailsSpacing;
}

const QFont& linkFont()
{
    static const QFont font = Theme::font(12);
    return font;
}

// The system's fixed-width family gives digits equal widths; the style hint asks for a monospaced
// substitute if that family cannot be matched.
QFont metaFont()
{
    QFont font = Theme::font(11.5);
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    font.setStyleHint(QFont::Monospace);
    return font;
}

// A link of an opened row: its title in the text colour, a pointing hand over it.
class TaskLink : public QAbstractButton {
public:
    explicit TaskLink(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // Copied: what it runs may replace this link's action.
            if (const std::function<void()> run = m_run)
                run();
        });
    }
    void set(const QString& title, std::function<void()> run)
    {
        // Closures cannot be compared, so the action is replaced on every call; the size is asked
        // for again only when the title differs.
        m_run = std::move(run);
        if (title != text()) {
            setText(title);
            updateGeometry();
        }
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(linkFont());
        return {int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(LayerOpacity::effective(this) * (isDown() ? 0.6 : 1));
        painter.setFont(linkFont());
        painter.setPen(ThemeColors::current().text.resolve(this));
        painter.drawText(QPointF(0, QFontMetricsF(linkFont()).ascent()), text());
    }

private:
    std::function<void()> m_run;
};

} // namespace

TaskRowDetails::TaskRowDetails(QWidget* parent) : QWidget(parent)
{
}

void TaskRowDetails::set(const std::vector<TaskDetail>& details, const std::vector<TaskAction>& actions,
                         const std::function<void()>& dismiss)
{
    const ThemeColors& colours = ThemeColors::current();
    bool reshaped = false;
    // Lines at known positions change their text; new positions get a line that fades in.
    for (size_t i = 0; i < details.size(); ++i) {
        // The index grows by one, so it can at most equal the size here, and the entry added below
        // is the one `m_lines[i]` then reads.
        if (i == m_lines.size()) {
            auto* widget = new QWidget(this);
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* label = new TaskText(Theme::font(12), colours.dim, 1, widget);
            label->setWrapping(0);
            auto* meta = new TaskText(metaFont(), colours.dim, 0.75, widget);
            meta->setElide(Qt::ElideMiddle);
            // The figure rises with the position: 0.12 for the first line, 0.32 for the third. The
            // links carry on the series after the last line.
            auto* fade = new FadeUp(widget, double(i) * 0.1 + 0.12);
            connect(fade, &FadeUp::changed, this, [this] { layOut(); });
            m_lines.push_back({widget, label, meta, fade});
            widget->show();
            reshaped = true;
        }
        Line& line = m_lines[i];
        // Measured before the texts change, for the comparison below. In the fixed-width font a
        // value going from 41 to 42 keeps its width and costs no new layout.
        const qreal labelWidth = line.label->idealWidth();
        const qreal metaWidth = line.meta->idealWidth();
        line.label->setText(details[i].label);
        line.meta->setText(details[i].meta);
        // Reads "Folders: 120", or the name alone when there is no value, so no colon is left
        // hanging.
        const QString name =
            details[i].meta.isEmpty() ? details[i].label : details[i].label + QStringLiteral(": ") + details[i].meta;
        if (name != line.widget->accessibleName())
            line.widget->setAccessibleName(name);
        reshaped = reshaped || labelWidth != line.label->idealWidth() || metaWidth != line.meta->idealWidth();
    }
    while (m_lines.size() > details.size()) {
        // Deleting a widget deletes its Qt children too, so the entry with its pointers is dropped
        // straight after.
        delete m_lines.back().widget;
        m_lines.pop_back();
        reshaped = true;
    }

    // "Close" joins the list as an ordinary last link, so the code below handles it like the
    // others.
    std::vector<std::pair<QString, std::function<void()>>> links;
    for (const TaskAction& action : actions)
        links.emplace_back(action.title, action.run);
    if (dismiss)
        links.emplace_back(tr("Close"), dismiss);
    if (links.empty() && m_links) {
        // The buttons are children of `m_links` and go with it: the list is cleared, not deleted
        // one by one, and the fade pointer is reset so that neither is used again.
        delete m_links;
        m_links = nullptr;
        m_linksFade = nullptr;
        m_buttons.clear();
        reshaped = true;
    } else if (!links.empty()) {
        if (!m_links) {
            m_links = new QWidget(this);
            m_linksFade = new FadeUp(m_links, double(details.size()) * 0.1 + 0.12);
            connect(m_linksFade, &FadeUp::changed, this, [this] { layOut(); });
            m_links->show();
            reshaped = true;
        }
        for (size_t i = 0; i < links.size(); ++i) {
            if (i == m_buttons.size()) {
                auto* link = new TaskLink(m_links);
                link->show();
                m_buttons.push_back(link);
                reshaped = true;
            }
            const QString before = m_buttons[i]->text();
            // A plain cast, because `TaskLink` declares no meta-object for `qobject_cast`. It
            // holds as long as `m_buttons` is filled with `TaskLink` objects alone, as above.
            static_cast<TaskLink*>(m_buttons[i])->set(links[i].first, links[i].second);
            reshaped = reshaped || before != m_buttons[i]->text();
        }
        while (m_buttons.size() > links.size()) {
            delete m_buttons.back();
            m_buttons.pop_back();
            reshaped = true;
        }
    }
    if (reshaped)
        layOut();
}

std::pair<int, int> TaskRowDetails::split(const Line& line, int width) const
{
    // The value keeps its own width while the name keeps at least 40 % of the line; the rest of
    // a long value is shortened in the middle, a long name wraps.
    const int available = std::max(width - labelGap, 0);
    // At width 300 there are 288 to share. A name of 60 and a value of 100 both fit. A name of 150
    // with a value of 400 gets 115, 40 % rounded down, and the value the other 173.
    const int metaIdeal = line.meta->text().isEmpty() ? 0 : int(std::ceil(line.meta->idealWidth()));
    const int labelIdeal = int(std::ceil(line.label->idealWidth()));
    const int labelWidth = std::min(labelIdeal, std::max(available - metaIdeal, int(available * 0.4)));
    const int metaWidth = std::min(metaIdeal, available - labelWidth);
    return {std::max(labelWidth, 1), std::max(metaWidth, 0)};
}

int TaskRowDetails::lineHeight(const Line& line, int width) const
{
    const auto [labelWidth, metaWidth] = split(line, width);
    // The two fonts differ in size; moving the value down by the difference of the ascents puts
    // both on one baseline. `layOut` repeats this sum and has to agree with it.
    const int metaTop = int(std::round(line.label->ascent() - line.meta->ascent()));
    return std::max(line.label->heightFor(labelWidth), metaTop + line.meta->heightFor(metaWidth));
}

int TaskRowDetails::heightFor(int width) const
{
    const int inner = std::max(width - contentLeft() - detailsPadH, 1);
    int y = 0;
    int count = 0;
    for (const Line& line : m_lines) {
        // The gap goes before a line, except the first: three lines of 15 take 15 + 21 + 21 = 57.
        y += (count++ ? lineSpacing : 0) + lineHeight(line, inner);
    }
    if (m_links)
        y += (count ? lineSpacing : 0) + linksTop + int(std::ceil(QFontMetricsF(linkFont()).height()));
    return y + padBottom;
}

void TaskRowDetails::resizeEvent(QResizeEvent*)
{
    layOut();
}

void TaskRowDetails::layOut()
{
    const int left = contentLeft();
    const int inner = std::max(width() - left - detailsPadH, 1);
    int y = 0;
    int count = 0;
    for (const Line& line : m_lines) {
        y += count++ ? lineSpacing : 0;
        const int h = lineHeight(line, inner);
        // The fade's offset moves the widget but is not added to `y`, so the total height stays
        // steady while lines come in.
        line.widget->setGeometry(left, y + int(std::round(line.fade->offset())), inner, h);
        const auto [labelWidth, metaWidth] = split(line, inner);
        line.label->setGeometry(0, 0, labelWidth, line.label->heightFor(labelWidth));
        const int metaTop = int(std::round(line.label->ascent() - line.meta->ascent()));
        // Set against the right edge, whatever width the name received.
        line.meta->setGeometry(inner - metaWidth, metaTop, metaWidth, line.meta->heightFor(metaWidth));
        y += h;
    }
    if (m_links) {
        y += (count ? lineSpacing : 0) + linksTop;
        const int h = int(std::ceil(QFontMetricsF(linkFont()).height()));
        m_links->setGeometry(left, y + int(std::round(m_linksFade->offset())), inner, h);
        int x = 0;
        for (QAbstractButton* button : m_buttons) {
            // Links that run out of room are narrowed, down to 0: at an inner width of 200, links
            // of 120 and 90 get 120 and, starting at 134, 66.
            const int w = std::min(button->sizeHint().width(), std::max(inner - x, 0));
            button->setGeometry(x, 0, w, h);
            x += w + linkSpacing;
        }
        y += h;
    }
    const int total = y + padBottom;
    // The new height is stored before the signal. If a listener resizes this widget, `resizeEvent`
    // runs `layOut` again, and an equal total then ends the round.
    if (total != m_laidOutHeight) {
        m_laidOutHeight = total;
        emit heightChanged();
    }
    update();
}

QStringList TaskRowDetails::lineTexts() const
{
    // A line reads "Folders|120"; with an empty value the bar still closes it.
    QStringList texts;
    for (const Line& line : m_lines)
        texts.append(line.label->text() + QLatin1Char('|') + line.meta->text());
    return texts;
}

std::vector<QAbstractButton*> TaskRowDetails::links() const
{
    return m_buttons;
}

void TaskRowDetails::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The line is 1 wide from 21.5, which centres it on 22, the middle of the 24-wide guide
    // column.
    painter.setOpacity(LayerOpacity::effective(this));
    // The guide line under the badge, as tall as the lines beside it.
    painter.fillRect(QRectF(detailsPadH + guideColumn / 2.0 - 0.5, 0, 1, std::max(height() - padBottom, 0)),
                     ThemeColors::current().line.resolve(this));
}
