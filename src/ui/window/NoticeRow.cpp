/*
 * Shows a notice as a filled circle with an exclamation mark, wrapped text in the middle and a
 * close button on the right. heightFor reports the height needed at a width, and each resize or
 * change of text runs layOut, which places the text and the button. The row paints the circle
 * itself, from the same padding and column constants. A value animated from 0 to 1 feeds the row's
 * opacity, which the row and the button both read when they paint.
 */
#include "ui/window/NoticeRow.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/LayerOpacity.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/TaskText.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int noticePadH = 10;
constexpr int padV = 6;
constexpr int noticeSpacing = 10;
constexpr int column = 24;
constexpr int leastHeight = 36;

// The cross that closes the notice, in a 24 × 24 square that takes clicks everywhere.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(24, 24);
        // A click on the cross leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setToolTip(NoticeRow::tr("Close"));
        setAccessibleName(NoticeRow::tr("Close"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(LayerOpacity::effective(this));
        const qreal size = 10;
        Glyphs::paint(painter, QRectF((width() - size) / 2, (height() - size) / 2, size, size), QStringLiteral("xmark"),
                      ThemeColors::current().dim.resolve(this), QFont::Bold);
    }
};

} // namespace

NoticeRow::NoticeRow(std::function<void()> close, QWidget* parent)
        : QWidget(parent), m_text(new TaskText(Theme::font(12.5), ThemeColors::current().text, 1, this)),
          m_close(new CloseButton(this))
{
    m_text->setWrapping(2);
    // The notice fades in as it arrives.
    LayerOpacity::set(this, 0);
    // Connected before the move starts, so that no change of the value is missed; without this
    // link the row would stay at opacity 0.
    connect(&m_appear, &AnimatedReal::changed, this, [this] { LayerOpacity::set(this, m_appear.value()); });
    m_appear.moveTo(1, Theme::spring(0.3, 1));
    // The callback is called without a check, so it must not be empty: an empty std::function
    // throws when called.
    connect(m_close, &QAbstractButton::clicked, this, [close = std::move(close)] { close(); });
}

void NoticeRow::setText(const QString& text)
{
    m_text->setText(text);
    m_text->setAccessibleName(text);
    // New text can take another number of lines with no resize to follow, so the text is centred
    // again here.
    layOut();
}

QString NoticeRow::text() const
{
    return m_text->text();
}

int NoticeRow::heightFor(int width) const
{
    // At a width of 300 the text gets 300 - 20 - 48 - 20 = 212. layOut uses the same sum; if the
    // two differed, the text could wrap to more lines than the height allows for.
    const int textWidth = std::max(width - 2 * noticePadH - 2 * column - 2 * noticeSpacing, 1);
    return std::max(leastHeight, m_text->heightFor(textWidth) + 2 * padV);
}

void NoticeRow::resizeEvent(QResizeEvent*)
{
    layOut();
}

void NoticeRow::layOut()
{
    const int textWidth = std::max(width() - 2 * noticePadH - 2 * column - 2 * noticeSpacing, 1);
    const int textHeight = m_text->heightFor(textWidth);
    // The close column is reserved on the right as the circle's is on the left, so the text sits
    // in the middle of the row.
    m_text->setGeometry(noticePadH + column + noticeSpacing, (height() - textHeight) / 2, textWidth, textHeight);
    m_close->move(width() - noticePadH - column, (height() - column) / 2);
}

void NoticeRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LayerOpacity::effective(this));
    const QPointF centre(noticePadH + column / 2.0, height() / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(circleColour));
    painter.drawEllipse(centre, 11, 11);
    const qreal symbol = 11;
    Glyphs::paint(painter, QRectF(centre.x() - symbol / 2, centre.y() - symbol / 2, symbol, symbol),
                  QStringLiteral("exclamationmark"), Qt::black, QFont::Black);
}
