/*
 * Stacks an optional title, a card of rows and an optional footer. The card wraps each row in a
 * padded frame and later reads the frames' positions to place its dividers, so nothing about them
 * is stored. Card colours are resolved at each paint, while the title and footer carry theirs in
 * their palettes and are tinted again when the palette changes.
 */
#include "ui/settings/SettingsBox.h"

#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"
#include "ui/settings/SettingsText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

DividedRows::DividedRows(int inset, QWidget* parent) : QWidget(parent), m_inset(inset)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void DividedRows::addRow(QWidget* row)
{
    auto* frame = new QWidget;
    // The minimum includes the padding: a row 20 high would need 40 and gets 44, while one 30 high
    // gets 50.
    frame->setMinimumHeight(rowMinimumHeight);
    auto* place = new QHBoxLayout(frame);
    place->setContentsMargins(m_inset, rowPadding, m_inset, rowPadding);
    place->setSpacing(0);
    // No horizontal alignment: a row that can grow spans the width, a fixed one keeps to the left.
    place->addWidget(row, 1, Qt::AlignVCenter);
    m_column->addWidget(frame);
    m_frames.append(frame);
}

QList<QRectF> DividedRows::dividerRects() const
{
    QList<QRectF> rects;
    // Starting at 1 leaves the first row without a line, and gives none for an empty card. With a
    // width of 400, an inset of 16 and the second frame at 44, the divider is 368 wide, starts at
    // x 16 and covers 43.75 to 44.25, centred on the frames' common edge.
    for (int i = 1; i < m_frames.size(); ++i) {
        const qreal y = m_frames[i]->geometry().top();
        rects.append(QRectF(m_inset, y - 0.25, width() - 2.0 * m_inset, 0.5));
    }
    return rects;
}

void DividedRows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Tile::Look look;
    look.appearance = appearanceOf(this);
    Tile::paintBackground(painter, QRectF(rect()), cornerRadius, look);
    QColor line = ThemeColors::current().line.resolve(this);
    // Scales the alpha the colour already has, so a translucent line stays in proportion: 0.5
    // becomes 0.3.
    line.setAlphaF(line.alphaF() * 0.6f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    for (const QRectF& divider : dividerRects())
        painter.drawRect(divider);
    Tile::paintBorder(painter, QRectF(rect()), cornerRadius, look);
}

SettingsBox::SettingsBox(const std::optional<QString>& title, const std::optional<QString>& footer,
                         const QList<QWidget*>& rows, QWidget* parent)
    : QWidget(parent)
    , m_rows(new DividedRows(16))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (title) {
        m_title = SettingsText::label(*title, Theme::font(13, QFont::DemiBold));
        m_title->setContentsMargins(4, 0, 0, 0);
        column->addWidget(m_title);
    }
    for (QWidget* row : rows)
        m_rows->addRow(row);
    column->addWidget(m_rows);
    if (footer) {
        m_footer = new LeadedLabel(*footer, Theme::font(11.5), 2);
        m_footer->setContentsMargins(4, 2, 4, 0);
        column->addWidget(m_footer);
    }
    tintTexts();
}

void SettingsBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Tinting changes the two labels' palettes, not the box's own, so it doesn't lead back here.
    if (event->type() == QEvent::PaletteChange)
        tintTexts();
}

void SettingsBox::tintTexts()
{
    const ThemeColors& colors = ThemeColors::current();
    // Either label may be null when its text was not given; tint() skips null.
    SettingsText::tint(m_title, colors.text, this);
    SettingsText::tint(m_footer, colors.dim, this);
}
