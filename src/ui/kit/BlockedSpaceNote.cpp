/*
 * Shows a one-line warning about blocked space beside a help symbol that toggles a popup window.
 * The constructor and setBytes() both take their wording from text(), so the label follows the
 * byte count. A click on the symbol goes through setShowsHelp(), which builds fresh help content
 * for each opening and reads the current state from the window itself, not from a separate flag.
 */
#include "ui/kit/BlockedSpaceNote.h"

#include "catalog/SizeFormat.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FreeSpaceHelp.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/HoverBubble.h"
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
        // Rounded up so that the widget is never smaller than the size asked for: a font size of
        // 11 gives 12.5, hence a 13 pixel square.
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

// The help at the popover's width, as tall as its wrapped text needs.
QWidget* blockedHelpContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const int pad = BlockedSpaceNote::helpPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->addWidget(new FreeSpaceHelp);
    // The layout's height for this width includes its margins, so the help wraps at 330 - 2 * 16 =
    // 298 pixels and nothing is added for padding here.
    content->setFixedSize(BlockedSpaceNote::helpWidth, column->totalHeightForWidth(BlockedSpaceNote::helpWidth));
    return content;
}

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
    // The label was created without a parent; adding it to this widget's layout makes the note its
    // owner.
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
    // The guarded pointer turns null when the window is destroyed, and a window that is closed but
    // not yet deleted counts as not shown.
    return m_window && m_window->isVisible();
}

void BlockedSpaceNote::setShowsHelp(bool show)
{
    // Past this check, a request to hide implies a visible window, so m_window can be used below
    // without a null test.
    if (show == showsHelp())
        return;
    if (!show) {
        m_window->close();
        return;
    }
    QWidget* content = blockedHelpContent();
    auto* window = new BubbleWindow(content, this, BubbleWindow::Input::popup);
    m_window = window;
    m_popup = content;
    // The arrow on the button's bottom edge; the bubble stays on the screen.
    window->place(QRectF(m_help->mapToGlobal(QPointF(0, 0)), QSizeF(m_help->size())));
    window->show();
}

void BlockedSpaceNote::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void BlockedSpaceNote::applyColours()
{
    // The label holds its own text colour, which a new inherited palette does not replace, so
    // changeEvent() has to set it again. The symbol resolves its colour at each paint instead.
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, ThemeColors::current().warning.resolve(this));
    m_label->setPalette(p);
}
