#include "ui/kit/BlockedSpaceNote.h"

#include "catalog/SizeFormat.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FreeSpaceHelp.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The plain help symbol: no button chrome, the whole square takes clicks.
class BlockedHelpSymbol : public QAbstractButton {
public:
    BlockedHelpSymbol(qreal size, QWidget* parent) : QAbstractButton(parent)
    {
        const int side = int(std::ceil(size));
        setFixedSize(side, side);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Glyphs::paint(painter, QRectF(rect()), QStringLiteral("questionmark.circle.fill"),
                      ThemeColors::current().warning.resolve(this));
    }
};

// The popover's card: the panel colour, rounded, with a hairline edge.
class BlockedHelpPopup : public QWidget {
public:
    explicit BlockedHelpPopup(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        // A click on the help button closes the popup and does not reopen it at once.
        setAttribute(Qt::WA_NoMouseReplay);
        auto* column = new QVBoxLayout(this);
        const int pad = BlockedSpaceNote::helpPadding;
        column->setContentsMargins(pad, pad, pad, pad);
        column->addWidget(new FreeSpaceHelp);
        setFixedWidth(BlockedSpaceNote::helpWidth);
        // As tall as the wrapped help needs at that width.
        setFixedHeight(column->totalHeightForWidth(BlockedSpaceNote::helpWidth));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(this);
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(continuousRoundedRect(card, 10), ThemeColors::current().panel.resolve(appearance));
        QColor edge = primaryColour(appearance);
        edge.setAlphaF(0.12f);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(continuousRoundedRect(card, 10));
    }
};

} // namespace

BlockedSpaceNote::BlockedSpaceNote(int64_t bytes, qreal fontSize, QWidget* parent)
        : QWidget(parent), m_bytes(bytes), m_fontSize(fontSize), m_label(new QLabel),
          m_help(new BlockedHelpSymbol(fontSize + 1.5, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Theme::font(fontSize, QFont::Medium));
    m_label->setText(text(bytes));
    m_help->setToolTip(tr("How to free up this space"));
    m_help->setAccessibleName(tr("How to free up this space"));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addWidget(m_help, 0, Qt::AlignVCenter);
    row->addStretch(1);
    connect(m_help, &QAbstractButton::clicked, this, [this] { setShowsHelp(!showsHelp()); });
    applyColours();
}

QString BlockedSpaceNote::text(int64_t bytes)
{
    return tr("Up to %1 of space is blocked by the drive's trash, hidden or system files")
        .arg(SizeFormat::short_(bytes, 2));
}

void BlockedSpaceNote::setBytes(int64_t bytes)
{
    m_bytes = bytes;
    m_label->setText(text(bytes));
}

bool BlockedSpaceNote::showsHelp() const
{
    return m_popup && m_popup->isVisible();
}

void BlockedSpaceNote::setShowsHelp(bool show)
{
    if (show == showsHelp())
        return;
    if (!show) {
        m_popup->close();
        return;
    }
    auto* popup = new BlockedHelpPopup(this);
    m_popup = popup;
    popup->adjustSize();
    // Beneath the button, centred on it, kept on the screen.
    const QPoint below = m_help->mapToGlobal(QPoint(m_help->width() / 2, m_help->height() + 4));
    QPoint at(below.x() - popup->width() / 2, below.y());
    if (const QScreen* screen = m_help->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
    }
    popup->move(at);
    popup->show();
}

void BlockedSpaceNote::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void BlockedSpaceNote::applyColours()
{
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, ThemeColors::current().warning.resolve(this));
    m_label->setPalette(p);
}
