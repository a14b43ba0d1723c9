/*
 * Helpers that make and colour plain text labels, and a label that lays out its own lines to put
 * extra space between them. In LeadedLabel, the height, the line tops and the painting all go
 * through layOut(), so what is measured is what is drawn. The layout is made anew each time, so a
 * changed text, font or width leaves nothing stale.
 */
#include "ui/settings/SettingsText.h"

#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace SettingsText {

QLabel* label(const QString& text, const QFont& font)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

void tint(QLabel* label, const ThemeColor& colour, const QWidget* host)
{
    // Lets callers pass an optional label without checking it.
    if (!label)
        return;
    QPalette palette = label->palette();
    // Without a colour group this sets the active, inactive and disabled colour alike.
    palette.setColor(QPalette::WindowText, colour.resolve(host));
    label->setPalette(palette);
}

} // namespace SettingsText

LeadedLabel::LeadedLabel(const QString& text, const QFont& font, qreal leading, QWidget* parent)
    : QLabel(text, parent)
    , m_leading(leading)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal LeadedLabel::layOut(QTextLayout& layout, int width) const
{
    const QMargins margins = contentsMargins();
    // Only the width between the margins is for text: 200 with margins of 4 on both sides leaves
    // 192. At least 1 remains, even when the margins are wider than the label.
    const qreal lineWidth = std::max(1, width - margins.left() - margins.right());
    layout.setText(text());
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Space goes between lines only, not above the first or below the last. Three lines of 14
        // with a leading of 2 have their tops at 0, 16 and 32, and the height returned is 46.
        if (y > 0)
            y += m_leading;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

QList<qreal> LeadedLabel::lineTops(int width) const
{
    QTextLayout layout;
    layOut(layout, width);
    QList<qreal> tops;
    for (int i = 0; i < layout.lineCount(); ++i)
        tops.append(contentsMargins().top() + layout.lineAt(i).y());
    return tops;
}

int LeadedLabel::heightForWidth(int width) const
{
    QTextLayout layout;
    const QMargins margins = contentsMargins();
    // Rounded up, as a fraction dropped here would cut into the last line.
    return int(std::ceil(layOut(layout, width))) + margins.top() + margins.bottom();
}

QSize LeadedLabel::sizeHint() const
{
    // QLabel's preferred width is kept, but its height knows nothing of the leading and is worked
    // out again for that width.
    const int width = QLabel::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize LeadedLabel::minimumSizeHint() const
{
    // One line: the layout asks heightForWidth for the height at the width it gives.
    const QMargins margins = contentsMargins();
    return {QLabel::minimumSizeHint().width(),
            int(std::ceil(QFontMetricsF(font()).height())) + margins.top() + margins.bottom()};
}

void LeadedLabel::paintEvent(QPaintEvent*)
{
    QTextLayout layout;
    layOut(layout, width());
    QPainter painter(this);
    // The colour that SettingsText::tint put into the palette; as QLabel's own painting is
    // replaced, it has to be taken from there by hand.
    painter.setPen(palette().color(foregroundRole()));
    const QMargins margins = contentsMargins();
    layout.draw(&painter, QPointF(margins.left(), margins.top()));
}
