#include "ui/kit/ColorMenuItems.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PixelSquare.h"
#include "ui/kit/ThemeColors.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidgetAction>

#include <algorithm>
#include <memory>

namespace {

// Fusion ticks a checkable menu item without an icon with a check box; menus tick with a bare
// check mark, drawn only while the item is on.
class MenuCheckMarks : public QProxyStyle {
public:
    MenuCheckMarks() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) { }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorCheckBox || !qobject_cast<const QMenu*>(widget)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (!(option->state & State_On))
            return;
        const QPalette::ColorRole role = (option->state & State_Selected) ? QPalette::HighlightedText
                                                                          : QPalette::Text;
        const qreal side = std::min(option->rect.width(), option->rect.height()) * 0.8;
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        Glyphs::paint(*painter, pixelSquare(QRectF(option->rect).center(), side, ratio), QStringLiteral("checkmark"),
                      option->palette.color(QPalette::Active, role), QFont::DemiBold);
    }
};

QStyle* menuCheckMarks()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new MenuCheckMarks;
        style->setParent(qApp);
    }
    return style;
}

// A row of swatches. The menu hands its keyboard focus to the row when Up or Down reach it; the
// row passes it on to the swatch in the column last used in either row. It draws the focused
// swatch's ring beneath the swatches, as the ring reaches past their edges.
class SwatchRow : public QWidget {
public:
    explicit SwatchRow(std::shared_ptr<int> column) : m_column(std::move(column))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

    QList<ColorMenuSwatch*> swatches() const
    {
        return findChildren<ColorMenuSwatch*>(QString(), Qt::FindDirectChildrenOnly);
    }
    void remember(const ColorMenuSwatch* swatch)
    {
        const int at = int(swatches().indexOf(swatch));
        if (at >= 0)
            *m_column = at;
        update();
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        const QList<ColorMenuSwatch*> all = swatches();
        if (!all.isEmpty())
            all[std::clamp(*m_column, 0, int(all.size()) - 1)]->setFocus(event->reason());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const ColorMenuSwatch* swatch : swatches()) {
            if (swatch->hasFocus())
                FocusRing::paint(painter, QRectF(swatch->geometry()), 3.5);
        }
    }

private:
    std::shared_ptr<int> m_column;
};

// Closes every open menu from the innermost out, as Qt does when an ordinary item is chosen; a
// click inside a widget action would leave them open.
void closeMenuChain(QWidget* from)
{
    for (int guard = 0; guard < 32; ++guard) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            break;
        menu->hide();
    }
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            menu->hide();
    }
}

QWidget* swatchRow(const Palette::Row& row, const std::optional<QString>& selection,
                   const ColorMenuItems::OnSelect& onSelect, const std::shared_ptr<int>& column)
{
    auto* widget = new SwatchRow(column);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(10, 3, 10, 3);
    layout->setSpacing(4);
    for (const Palette::Swatch& swatch : row)
        layout->addWidget(new ColorMenuSwatch(swatch.id, selection == swatch.id, onSelect));
    layout->addStretch();
    return widget;
}

} // namespace

namespace ColorMenuItems {

void addTo(QMenu& menu, const std::optional<QString>& selection, OnSelect onSelect)
{
    menu.setStyle(menuCheckMarks());
    QAction* none = menu.addAction(QCoreApplication::translate("ColorMenuItems", "Default Color"));
    none->setCheckable(true);
    none->setChecked(!selection);
    // Qt flips a checkable item before it reports the choice: choosing the ticked item would
    // untick it, so it is ticked again and nothing is reported.
    QObject::connect(none, &QAction::triggered, none, [none, onSelect](bool checked) {
        if (!checked) {
            none->setChecked(true);
            return;
        }
        onSelect(std::nullopt);
    });
    // The keyboard first comes to the selection's column.
    auto column = std::make_shared<int>(0);
    for (const Palette::Row& row : Palette::rows()) {
        for (int i = 0; i < int(row.size()); ++i) {
            if (selection == row[std::size_t(i)].id)
                *column = i;
        }
    }
    for (const Palette::Row& row : Palette::rows()) {
        auto* action = new QWidgetAction(&menu);
        action->setDefaultWidget(swatchRow(row, selection, onSelect, column));
        menu.addAction(action);
    }
}

} // namespace ColorMenuItems

ColorMenuSwatch::ColorMenuSwatch(const QString& id, bool selected, ColorMenuItems::OnSelect onSelect, QWidget* parent)
        : QAbstractButton(parent), m_id(id), m_selected(selected), m_onSelect(std::move(onSelect))
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    const QString name = Palette::name(id);
    setToolTip(name);
    setAccessibleName(name);
    connect(this, &QAbstractButton::clicked, this, &ColorMenuSwatch::choose);
}

QIcon ColorMenuSwatch::image() const
{
    return Palette::swatchImage(m_id, m_selected, bestAppearance(palette()).value_or(Appearance::light));
}

QSize ColorMenuSwatch::sizeHint() const
{
    return {Palette::swatchImageSize, Palette::swatchImageSize};
}

void ColorMenuSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_hovered) {
        // The pointer's swatch lifts a little, as a menu highlights the item under it.
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = ThemeColors::current().text.resolve(palette());
        tint.setAlphaF(0.12f);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 3, 3);
        painter.fillPath(plate, tint);
    }
    image().paint(&painter, rect());
}

void ColorMenuSwatch::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ColorMenuSwatch::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ColorMenuSwatch::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        choose();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Along the row; past its ends the key is the menu's (Left closes a submenu).
        auto* row = dynamic_cast<SwatchRow*>(parentWidget());
        const QList<ColorMenuSwatch*> all = row ? row->swatches() : QList<ColorMenuSwatch*>();
        const qsizetype next = all.indexOf(this) + (event->key() == Qt::Key_Left ? -1 : 1);
        if (next >= 0 && next < all.size()) {
            all[next]->setFocus(Qt::TabFocusReason);
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The menu moves to the row above or below (or the toggle).
        event->ignore();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void ColorMenuSwatch::focusInEvent(QFocusEvent* event)
{
    if (auto* row = dynamic_cast<SwatchRow*>(parentWidget()))
        row->remember(this);
    QAbstractButton::focusInEvent(event);
}

void ColorMenuSwatch::focusOutEvent(QFocusEvent* event)
{
    if (parentWidget())
        parentWidget()->update();
    QAbstractButton::focusOutEvent(event);
}

void ColorMenuSwatch::choose()
{
    // Closing may delete the menu and this button with it: keep what the choice needs first.
    const ColorMenuItems::OnSelect onSelect = m_onSelect;
    const QString id = m_id;
    closeMenuChain(this);
    if (onSelect)
        onSelect(id);
}
