/*
 * Draws one entry of the shared list as a row: a kind symbol, two text lines that shrink to fit, a
 * chip for each place and the size. The row owns its item and derives the texts and chips from it
 * once, in the constructor, so changed data needs a new row. A chip looks up its drive when it is
 * created and passes a click on to the state. Hovering animates a level between 0 and 1, and each
 * change of it repaints the row's tint.
 */
#include "ui/insights/SharedRow.h"

#include "catalog/CountForm.h"
#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal chipPadX = 8;
constexpr qreal chipPadY = 3;
constexpr qreal chipDot = 6;
constexpr qreal chipGap = 4;
constexpr qreal sharedKindGlyph = 17;
constexpr qreal sharedKindColumn = 28;

// Used for both measuring in sizeHint() and drawing in paintEvent(); different fonts there would
// cut names that should fit.
QFont chipFont()
{
    return Theme::font(10.5, QFont::Medium);
}

// The folder or document symbol in its column.
class SharedKindSymbol : public QWidget {
public:
    explicit SharedKindSymbol(bool folder) : m_folder(folder)
    {
        // The fixed column is wider than the glyph and the same for both kinds, so names line up
        // from row to row.
        setFixedSize(int(sharedKindColumn), int(sharedKindGlyph));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour;
        if (m_folder) {
            colour = ThemeColors::current().accent.resolve(this);
            colour.setAlphaF(0.85f);
        } else {
            colour = ThemeColors::current().dim.resolve(this);
        }
        // Centres the glyph: at 28 wide and 17 high it starts at x = 5.5, y = 0.
        const QRectF square((width() - sharedKindGlyph) / 2, (height() - sharedKindGlyph) / 2, sharedKindGlyph,
                            sharedKindGlyph);
        Glyphs::paint(painter, square, m_folder ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"), colour);
    }

private:
    bool m_folder;
};

} // namespace

MiddleElidedLine::MiddleElidedLine(const QString& text, const QFont& font, QPalette::ColorRole role, QWidget* parent)
        : QWidget(parent), m_text(text), m_role(role)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Assistive tools get the whole text, even while the painted one is cut.
    setAccessibleName(text);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString MiddleElidedLine::shownText() const
{
    // Worked out from the current width on each call, so a resize needs no stored state to be
    // refreshed.
    return QFontMetricsF(font()).elidedText(m_text, Qt::ElideMiddle, width());
}

QSize MiddleElidedLine::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, because rounding down could leave the line a fraction too narrow for its text
    // and cut it at its preferred width.
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

QSize MiddleElidedLine::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout squeeze the line below its text, which is when the cut
    // in the middle takes effect. The height never gives way.
    return {0, sizeHint().height()};
}

void MiddleElidedLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The colour is looked up by role at paint time, so a changed palette shows at the next
    // repaint.
    painter.setPen(palette().color(m_role));
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

PlaceChip::PlaceChip(AppState& state, SharedItem::Place place, QWidget* parent)
        : QAbstractButton(parent), m_state(state), m_place(std::move(place))
{
    // Name and colour are read once here. The section rebuilds its rows when the drives change,
    // and that is what brings a renamed or recoloured drive to the chip.
    const std::optional<Drive> drive = m_state.drive(m_place.driveId);
    m_name = drive ? isolatedName(drive->displayName()) : QStringLiteral("?");
    if (drive && drive->color)
        m_dot = Palette::color(QString::fromStdString(*drive->color));
    // Tooltips read markup when they look like it: the names are escaped so they show as typed.
    setToolTip(Qt::convertFromPlainText(help(drive ? m_name : QString(), m_place.path), Qt::WhiteSpaceNoWrap));
    setAccessibleName(m_name);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &PlaceChip::reveal);
}

QString PlaceChip::help(const QString& driveName, const std::string& path)
{
    if (path.empty())
        return driveName;
    return driveName + QStringLiteral(" › ") + isolatedName(path);
}

QSize PlaceChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    // The fixed parts add up to 8 + 6 + 4 + 8 = 26, so a name 40 wide asks for 66. The height is
    // the taller of dot and text plus 3 above and below: a text height of 13.2 gives 14 + 6 = 20.
    const qreal w = chipPadX + chipDot + chipGap + metrics.horizontalAdvance(m_name) + chipPadX;
    const qreal h = chipPadY + std::max(chipDot, std::ceil(metrics.height())) + chipPadY;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void PlaceChip::reveal()
{
    // Revealing may replace the page: nothing of this chip is touched after.
    AppState& state = m_state;
    // A local copy outlives the chip, so the place stays valid for the whole call even if the chip
    // is deleted during it.
    const SharedItem::Place place = m_place;
    state.revealPlace(place);
}

void PlaceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance appearance = appearanceOf(this);
    const ThemeColors& colours = ThemeColors::current();
    QColor fill = primaryColour(appearance);
    fill.setAlphaF(0.06f);
    painter.fillPath(capsule(QRectF(rect())), fill);
    const qreal midY = height() / 2.0;
    // The dot is filled without an outline; the pen is set again below for the text.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_dot.value_or(colours.dim.resolve(this)));
    painter.drawEllipse(QRectF(chipPadX, midY - chipDot / 2, chipDot, chipDot));
    const qreal textLeft = chipPadX + chipDot + chipGap;
    const QFont font = chipFont();
    // At the width from sizeHint() this leaves room for the full name. On a narrower chip it is
    // held at 0: a width of 20 would otherwise give 20 - 18 - 8 = -6.
    const qreal textWidth = std::max<qreal>(0, width() - textLeft - chipPadX);
    painter.setFont(font);
    painter.setPen(colours.text.resolve(this));
    painter.drawText(QRectF(textLeft, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(m_name, Qt::ElideRight, textWidth));
}

// The item is moved into m_item first, and both lines read it from there. This relies on m_item
// being declared before m_name and m_subtitle in the class, since members are initialised in
// declaration order.
SharedRow::SharedRow(AppState& state, SharedItem item, QWidget* parent)
        : QWidget(parent), m_item(std::move(item)),
          m_name(new MiddleElidedLine(isolatedName(m_item.name), Theme::font(13, QFont::Medium), QPalette::WindowText)),
          m_subtitle(new MiddleElidedLine(subtitle(m_item), Theme::font(11), QPalette::PlaceholderText))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(12);
    row->addWidget(new SharedKindSymbol(m_item.isDir), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_subtitle);
    // The texts take all the spare width. When space is short they also give way first, as their
    // minimum width is 0 while a chip's minimum is its full size.
    row->addLayout(texts, 1);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(5);
    for (const SharedItem::Place& place : m_item.places)
        chips->addWidget(new PlaceChip(state, place, this), 0, Qt::AlignVCenter);
    row->addLayout(chips);

    auto* size = new QLabel(SizeFormat::short_(m_item.size, 2));
    size->setObjectName(QStringLiteral("size"));
    size->setTextFormat(Qt::PlainText);
    size->setFont(Theme::font(12.5, QFont::DemiBold, Theme::Digits::equal));
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A common minimum width and right alignment keep short sizes in one column across rows.
    size->setMinimumWidth(int(minimumSizeWidth));
    row->addWidget(size, 0, Qt::AlignVCenter);

    connect(&m_hover, &AnimatedReal::changed, this, qOverload<>(&QWidget::update));
}

QString SharedRow::subtitle(const SharedItem& item)
{
    QStringList parts;
    if (item.isDir)
        parts << countedText("SharedRow", item.itemCount, "%1 item", "%1 items");
    // Only the first place's path is shown; each chip's tooltip has its own. The conditional
    // yields a temporary string in both cases, which the const reference keeps alive to the end of
    // the function. An item without places reads like one at the top level.
    const std::string& path = item.places.empty() ? std::string() : item.places.front().path;
    parts << (path.empty() ? tr("top level") : isolatedName(path));
    return parts.join(QStringLiteral(" · "));
}

std::vector<PlaceChip*> SharedRow::chips() const
{
    std::vector<PlaceChip*> found;
    for (QObject* child : children()) {
        if (auto* chip = qobject_cast<PlaceChip*>(child))
            found.push_back(chip);
    }
    return found;
}

void SharedRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Moving on to a chip keeps the tint, since Qt sends a widget no leave event when the pointer
    // enters its child.
    m_hover.moveTo(1, Theme::ease());
}

void SharedRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hover.moveTo(0, Theme::ease());
}

void SharedRow::paintEvent(QPaintEvent*)
{
    const qreal hover = m_hover.value();
    if (hover <= 0)
        return;
    QPainter painter(this);
    QColor fill = primaryColour(appearanceOf(this));
    // The tint follows the animation: halfway in, at 0.5, the alpha is 0.015, and it ends at 0.03.
    fill.setAlphaF(float(0.03 * hover));
    painter.fillRect(rect(), fill);
}
