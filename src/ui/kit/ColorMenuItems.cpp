#include "ui/kit/ColorMenuItems.h"

#include "ui/kit/Palette.h"
#include "ui/kit/ThemeColors.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWidgetAction>

namespace {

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
                   const ColorMenuItems::OnSelect& onSelect)
{
    auto* widget = new QWidget;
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
    for (const Palette::Row& row : Palette::rows()) {
        auto* action = new QWidgetAction(&menu);
        action->setDefaultWidget(swatchRow(row, selection, onSelect));
        menu.addAction(action);
    }
}

} // namespace ColorMenuItems

ColorMenuSwatch::ColorMenuSwatch(const QString& id, bool selected, ColorMenuItems::OnSelect onSelect, QWidget* parent)
        : QAbstractButton(parent), m_id(id), m_selected(selected), m_onSelect(std::move(onSelect))
{
    setFocusPolicy(Qt::NoFocus);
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

void ColorMenuSwatch::choose()
{
    // Closing may delete the menu and this button with it: keep what the choice needs first.
    const ColorMenuItems::OnSelect onSelect = m_onSelect;
    const QString id = m_id;
    closeMenuChain(this);
    if (onSelect)
        onSelect(id);
}
